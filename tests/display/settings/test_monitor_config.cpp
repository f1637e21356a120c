// The kitchen display's settings file and pairing code file.
#include "config/line_file.h"
#include "display/settings/monitor_pairing.h"
#include "display/settings/monitor_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantro;

// Reads the kitchen display's line-based settings file and its pairing code file, and checks the
// defaults, clamps and warnings that each bad line produces.
class TestMonitorConfig : public QObject {
    Q_OBJECT

private slots:
    // Each list is the file's lines in order: port, yellow minutes, red minutes, history days,
    // paper seconds, cooks, address, summary years; any line not given keeps its default.
    void settings_data()
    {
        QTest::addColumn<QStringList>("lines"); // empty: no file
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("yellow");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("paper"); // seconds unseen before the backup printer
        QTest::addColumn<int>("years"); // of the times' summaries
        QTest::addColumn<bool>("logged");
        // With no file the defaults are port 8090, 5 and 10 minutes, 120 days, 20 seconds and 5
        // years, and nothing is logged.
        QTest::addRow("no file") << QStringList{} << 8090 << 5 << 10 << 120 << 20 << 5 << false;
        // Spaces around a value are trimmed, and the lines after the fourth keep their defaults
        // without a warning.
        QTest::addRow("all set") << QStringList{" 9000 ", "3", "8", "200"} << 9000 << 3 << 8 << 200 << 20 << 5 << false;
        QTest::addRow("port only") << QStringList{"9001"} << 9001 << 5 << 10 << 120 << 20 << 5 << false;
        // A bad port falls back to 8090 on its own; the later lines (4 and 9) are still read.
        QTest::addRow("port not a number") << QStringList{"90a0", "4", "9"} << 8090 << 4 << 9 << 120 << 20 << 5 << true;
        QTest::addRow("port out of range") << QStringList{"70000"} << 8090 << 5 << 10 << 120 << 20 << 5 << true;
        QTest::addRow("port zero") << QStringList{"0"} << 8090 << 5 << 10 << 120 << 20 << 5 << true;
        // Only the negative yellow value falls back to 5; the red value of 12 is still taken.
        QTest::addRow("negative minutes")
            << QStringList{"9000", "-1", "12"} << 9000 << 5 << 12 << 120 << 20 << 5 << true;
        // Red set below yellow is logged, and the expected result is 5 and 10.
        QTest::addRow("red before yellow")
            << QStringList{"9000", "10", "5"} << 9000 << 5 << 10 << 120 << 20 << 5 << true;
        QTest::addRow("history at the minimum")
            << QStringList{"9000", "5", "10", "90"} << 9000 << 5 << 10 << 90 << 20 << 5 << false;
        // History below the minimum of 90 is raised to 90, as is 0; text and negative values
        // instead fall back to 120.
        QTest::addRow("history too short")
            << QStringList{"9000", "5", "10", "30"} << 9000 << 5 << 10 << 90 << 20 << 5 << true;
        QTest::addRow("history zero") << QStringList{"9000", "5", "10", "0"} << 9000 << 5 << 10 << 90 << 20 << 5
                                      << true;
        QTest::addRow("history not a number")
            << QStringList{"9000", "5", "10", "1 ano"} << 9000 << 5 << 10 << 120 << 20 << 5 << true;
        // A paper delay of 0 is accepted without a warning, while a negative one falls back to 20.
        QTest::addRow("paper never") << QStringList{"9000", "5", "10", "120", "0"} << 9000 << 5 << 10 << 120 << 0 << 5
                                     << false;
        QTest::addRow("paper after a minute") << QStringList{"9000", "5", "10", "120", "60", "3", "192.168.0.10"}
                                              << 9000 << 5 << 10 << 120 << 60 << 5 << false;
        QTest::addRow("paper negative") << QStringList{"9000", "5", "10", "120", "-5"} << 9000 << 5 << 10 << 120 << 20
                                        << 5 << true;
        QTest::addRow("history negative")
            << QStringList{"9000", "5", "10", "-200"} << 9000 << 5 << 10 << 120 << 20 << 5 << true;
        // Line 5 is the cooks per station, line 6 the address screens reach
        // this machine at.
        QTest::addRow("summaries kept") << QStringList{"9000", "5", "10", "120", "30", "3", "192.168.0.10", "12"}
                                        << 9000 << 5 << 10 << 120 << 30 << 12 << false;
        // Empty lines in the middle keep their defaults; 0 and 51 summary years are refused with a
        // warning and give 5.
        QTest::addRow("summaries zero years")
            << QStringList{"9000", "5", "10", "120", "", "", "", "0"} << 9000 << 5 << 10 << 120 << 20 << 5 << true;
        QTest::addRow("summaries too many years")
            << QStringList{"9000", "5", "10", "120", "", "", "", "51"} << 9000 << 5 << 10 << 120 << 20 << 5 << true;
    }
    void settings()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, port);
        QFETCH(int, yellow);
        QFETCH(int, red);
        QFETCH(int, days);
        QFETCH(int, paper);
        QFETCH(int, years);
        QFETCH(bool, logged);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("bares"));
        const InstallRoot root(dir.path());
        if (!lines.isEmpty())
            WriteLineFile(MonitorSettingsPath(root), lines);
        // ignoreMessage makes a logged row fail if no warning mentioning PortaMonitor.ini is
        // emitted.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("PortaMonitor.ini")));
        const MonitorSettings settings = ReadMonitorSettings(root);
        QCOMPARE(settings.port, port);
        QCOMPARE(settings.yellowMinutes, yellow);
        QCOMPARE(settings.redMinutes, red);
        QCOMPARE(settings.historyDays, days);
        QCOMPARE(settings.paperAfterSeconds, paper);
        QCOMPARE(settings.summaryYears, years);
    }

    // Line 5: cooks per station, for the estimates.
    void cooks_data()
    {
        // With no line the result is a single entry of 2; one value applies to every station, and
        // a semicolon or comma separates per-station values.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("cooks");
        QTest::addColumn<bool>("logged");
        QTest::addRow("none") << QString() << QList<int>{2} << false;
        QTest::addRow("one for all") << " 3 " << QList<int>{3} << false;
        QTest::addRow("per station") << "3;2, 1;1" << QList<int>{3, 2, 1, 1} << false;
        // Zero, any non-number, or five entries all discard the whole line back to {2} with a
        // warning about cozinheiros.
        QTest::addRow("zero") << "0" << QList<int>{2} << true;
        QTest::addRow("not a number") << "3;x" << QList<int>{2} << true;
        QTest::addRow("five stations") << "1;1;1;1;1" << QList<int>{2} << true;
    }
    void cooks()
    {
        QFETCH(QString, line);
        QFETCH(QList<int>, cooks);
        QFETCH(bool, logged);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("bares"));
        const InstallRoot root(dir.path());
        // The paper line is left empty so that the cooks value sits on its own line and the other
        // fields stay valid.
        WriteLineFile(MonitorSettingsPath(root), {"9000", "5", "10", "120", "", line});
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cozinheiros")));
        const std::vector<int> read = ReadMonitorSettings(root).cooks;
        // The std::vector is copied into a QList so that QCOMPARE can print both sides.
        QCOMPARE(QList<int>(read.begin(), read.end()), cooks);
    }

    // Made at first start, owner-only, kept across starts; a new one replaces it.
    void pairingCodeMadeKeptAndRenewed()
    {
        QTemporaryDir dir;
        const InstallRoot root(dir.path());
        const QString code = LoadPairingCode(root);
        // The first load creates the code, and a generated code is at least 20 characters long.
        QVERIFY(code.size() >= 20);
        // 0x0077 covers the group and other permission bits, so the file must be readable and
        // writable by its owner alone.
        QCOMPARE(QFile::permissions(PairingCodePath(root)) & 0x0077, QFileDevice::Permissions());
        // A second load must return the stored code rather than make a new one.
        QCOMPARE(LoadPairingCode(root), code);
        const QString renewed = RenewPairingCode(root);
        QVERIFY(renewed != code);
        QCOMPARE(LoadPairingCode(root), renewed);
        QCOMPARE(QFile::permissions(PairingCodePath(root)) & 0x0077, QFileDevice::Permissions());
    }

    void pairingFileRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fragment");
        // Any group or other access bit is refused with a chmod 600 hint; with mode 0600 the
        // content itself must pass.
        QTest::addRow("others may read") << 0644 << QByteArray("abcdefghijkmnpqrstu\n") << "chmod 600";
        QTest::addRow("group may write") << 0620 << QByteArray("abcdefghijkmnpqrstu\n") << "chmod 600";
        QTest::addRow("too short") << 0600 << QByteArray("abc\n") << "código válido";
        QTest::addRow("not letters") << 0600 << QByteArray("abcdefghijkmn<script>\n") << "código válido";
    }
    void pairingFileRefused()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, content);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        const InstallRoot root(dir.path());
        QFile file(PairingCodePath(root));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        // chmod sets the exact mode after writing, because the mode of a file QFile creates
        // depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(file.fileName()).constData(), mode_t(mode)), 0);
        // The refusal must also be logged as a critical message that contains the fragment.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(fragment)));
        // LoadPairingCode has to throw PairingFileError; returning normally means it used the file
        // and fails the test.
        try {
            LoadPairingCode(root);
            QFAIL("the file was used");
        } catch (const PairingFileError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(fragment), error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestMonitorConfig)
#include "test_monitor_config.moc"
