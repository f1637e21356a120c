/*
 * Checks WriteServerPort, which rewrites the port lines of webserver/apache/conf/httpd.conf under
 * an install root and leaves the previous contents in httpd.conf.bak. init empties the temporary
 * folder before each test and recreates only the conf folder. The data table pins the line rules:
 * lines starting with "Port " get the new port, lines starting with ServerName become "ServerName
 * localhost:<port>", Listen and comment lines stay, and every line end comes out as CRLF. The
 * other tests cover a name in another letter case, a missing file, an unreadable file and backups
 * that cannot be made.
 */
#include "config/line_file.h"
#include "phones/server_config.h"
#include "testkit/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;

class ServerConfigTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString confDir_;

    QString ConfPath() const { return confDir_ + QStringLiteral("/httpd.conf"); }

    static QByteArray Contents(const QString &path)
    {
        QFile file(path);
        // A missing file reads as "<missing>", so it never passes for the empty contents that the
        // empty-file row expects.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        // removeRecursively also removes the temporary folder itself; mkpath brings it back with
        // only the conf folder, so no httpd.conf or backup survives from the previous test.
        QDir(dir_.path()).removeRecursively();
        confDir_ = dir_.path() + QStringLiteral("/webserver/apache/conf");
        QVERIFY(QDir().mkpath(confDir_));
    }

    void rewritesPortLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("times");
        QTest::addColumn<QByteArray>("after");

        // All 128 bytes from 0x80 to 0xFF, which in this order are not valid UTF-8, so a decoding
        // round trip would show up as changed bytes.
        QByteArray highBytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            highBytes += char(b);

        QTest::addRow("listen kept, server name replaced")
            << QByteArray("Listen 80\r\nServerName localhost:80\r\n") << "8080" << 1
            << QByteArray("Listen 80\r\nServerName localhost:8080\r\n");
        QTest::addRow("indented port loses its indentation")
            << QByteArray("  Port 80\r\n\tPort 80\r\n") << "8080" << 1 << QByteArray("Port 8080\r\nPort 8080\r\n");
        QTest::addRow("comments untouched") << QByteArray("#ServerName localhost:80\r\n# Port 80\r\n") << "8080" << 1
                                            << QByteArray("#ServerName localhost:80\r\n# Port 80\r\n");
        // Matching is case-sensitive and Port needs a space after it: a tab there leaves the line
        // alone, though a tab before it is trimmed.
        QTest::addRow("other letter case or no blank after Port untouched")
            << QByteArray("port 80\r\nPORT 80\r\nservername x\r\nPort\t80\r\nPorts 1\r\n") << "8080" << 1
            << QByteArray("port 80\r\nPORT 80\r\nservername x\r\nPort\t80\r\nPorts 1\r\n");
        // Any line starting with ServerName is replaced whole, even with no blank after the name.
        QTest::addRow("ServerName followed by letters")
            << QByteArray("ServerNameX\r\n") << "8080" << 1 << QByteArray("ServerName localhost:8080\r\n");
        QTest::addRow("every server name replaced, also in a block")
            << QByteArray("ServerName a:80\r\n<VirtualHost *>\r\n    ServerName b:80\r\n</VirtualHost>\r\n") << "81"
            << 1
            << QByteArray(
                   "ServerName localhost:81\r\n<VirtualHost *>\r\nServerName localhost:81\r\n</VirtualHost>\r\n");
        // Control characters 0x01 and 0x1F are trimmed at both ends, the same as blanks.
        QTest::addRow("control characters trimmed before matching")
            << QByteArray("\x01\x1fServerName x\x01\r\n") << "80" << 1 << QByteArray("ServerName localhost:80\r\n");
        // Each line end, including a missing last one, comes out as CRLF, and the port is written
        // as typed: "080" stays "080".
        QTest::addRow("LF and lone CR line ends, last line without one")
            << QByteArray("Port 80\nListen 80\rServerName x") << "080" << 1
            << QByteArray("Port 080\r\nListen 80\r\nServerName localhost:080\r\n");
        QTest::addRow("empty lines kept") << QByteArray("\r\n\n\r") << "80" << 1 << QByteArray("\r\n\r\n\r\n");
        QTest::addRow("empty file") << QByteArray() << "8080" << 1 << QByteArray();
        // The second run rewrites the first run's output, which no longer changes, so the backup
        // also equals after.
        QTest::addRow("same port twice") << QByteArray("Listen 80\nPort 80\nServerName x\n") << "8080" << 2
                                         << QByteArray("Listen 80\r\nPort 8080\r\nServerName localhost:8080\r\n");
        QTest::addRow("bytes 0x80-0xFF kept byte for byte")
            << QByteArray("# " + highBytes + "\r\nPort 80\r\n") << "8080" << 1
            << QByteArray("# " + highBytes + "\r\nPort 8080\r\n");
        // The mark is not stripped, so the first line does not start with Port and keeps 80.
        QTest::addRow("byte-order mark is part of the first line")
            << QByteArray("\xEF\xBB\xBFPort 80\r\nPort 80\r\n") << "8080" << 1
            << QByteArray("\xEF\xBB\xBFPort 80\r\nPort 8080\r\n");
    }

    void rewritesPortLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, port);
        QFETCH(int, times);
        QFETCH(QByteArray, after);

        Put(ConfPath(), before);
        test::RecordingPrompts prompts;
        for (int i = 0; i < times; ++i)
            WriteServerPort(InstallRoot(dir_.path()), port, prompts);

        QCOMPARE(Contents(ConfPath()), after);
        // The backup holds the file as it was before the latest rewrite.
        QCOMPARE(Contents(ConfPath() + QStringLiteral(".bak")), times == 1 ? before : after);
        QVERIFY(prompts.messages.isEmpty());
    }

    void foundWhateverTheCaseOfItsName()
    {
        QVERIFY(QDir().rename(confDir_, dir_.path() + QStringLiteral("/webserver/apache/CONF")));
        const QString path = dir_.path() + QStringLiteral("/webserver/apache/CONF/HTTPD.CONF");
        Put(path, "Port 80\r\n");
        test::RecordingPrompts prompts;
        WriteServerPort(InstallRoot(dir_.path()), QStringLiteral("81"), prompts);
        QCOMPARE(Contents(path), QByteArray("Port 81\r\n"));
        QCOMPARE(Contents(path + QStringLiteral(".bak")), QByteArray("Port 80\r\n"));
    }

    void missingFileOnlyShowsTheMessage()
    {
        test::RecordingPrompts prompts;
        WriteServerPort(InstallRoot(dir_.path()), QStringLiteral("8080"), prompts);
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Arquivo httpd.conf não encontrado!")});
        // Nothing is created: neither an httpd.conf nor a backup.
        QVERIFY(QDir(confDir_).isEmpty());
    }

    void unreadableFileThrowsWithItsPath()
    {
        QVERIFY(QDir().mkpath(ConfPath())); // a folder where the file should be
        test::RecordingPrompts prompts;
        try {
            WriteServerPort(InstallRoot(dir_.path()), QStringLiteral("8080"), prompts);
            QFAIL("no error raised");
        } catch (const FileError &error) {
            QVERIFY2(error.Text().contains(ConfPath()), qPrintable(error.Text()));
        }
        QVERIFY(!QFile::exists(ConfPath() + QStringLiteral(".bak")));
    }

    void failedBackupDoesNotStopTheRewrite()
    {
        Put(ConfPath(), "Port 80\r\n");
        // A non-empty folder at the backup path means no backup can be written there.
        QVERIFY(QDir().mkpath(ConfPath() + QStringLiteral(".bak/occupied")));
        test::RecordingPrompts prompts;
        WriteServerPort(InstallRoot(dir_.path()), QStringLiteral("8080"), prompts);
        QCOMPARE(Contents(ConfPath()), QByteArray("Port 8080\r\n"));
    }

    void failedBackupKeepsThePreviousOne()
    {
        Put(ConfPath(), "Port 80\r\n");
        Put(ConfPath() + QStringLiteral(".bak"), "Port 70\r\n");
        QVERIFY(QDir().mkpath(ConfPath() + QStringLiteral(".bak.new/occupied"))); // the copy cannot be made
        test::RecordingPrompts prompts;
        WriteServerPort(InstallRoot(dir_.path()), QStringLiteral("8080"), prompts);
        QCOMPARE(Contents(ConfPath()), QByteArray("Port 8080\r\n"));
        // The earlier backup survives, so it is not given up before a new copy exists.
        QCOMPARE(Contents(ConfPath() + QStringLiteral(".bak")), QByteArray("Port 70\r\n"));
    }
};

QTEST_GUILESS_MAIN(ServerConfigTest)
#include "test_server_config.moc"
