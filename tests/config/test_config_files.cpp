/*
 * Tests for the installation's plain-text settings: the server address, the web port and the font
 * size, the 19-line printer settings file and the 12-line backup file, and the receipt setup. Each
 * test builds a temporary root with an empty bares folder, writes raw bytes into it, reads them
 * back through the config functions and compares the results. Printer settings pass from file
 * lines through ApplyPrinterSettings into PanelSettings. SavePrinterSettings writes them back with
 * CRLF line ends and refreshes savedLines, which is the copy KitchenFontSize reads. Lookups ignore
 * the case of file names, and unreadable files raise FileError.
 */
#include "config/backup_settings.h"
#include "config/config_files.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

// An installation root with an empty bares folder.
struct Installation {
    // dir must stay declared before root: members are initialised in declaration order, and root
    // reads dir.path().
    QTemporaryDir dir;
    InstallRoot root{dir.path()};
    Installation() { QDir(dir.path()).mkdir("bares"); }
    QString File(const QString &name) const { return dir.path() + "/bares/" + name; }
    void Write(const QString &name, const QByteArray &bytes) const { WriteBytes(File(name), bytes); }
};

// A printer settings file with every line filled, in file order.
QStringList FullPrinterSettings()
{
    // The entries are in file-index order. Indexes 0, 1, 4, 5 and 6 are destinations. Indexes 2
    // and 3 are feed lines. Index 7 is group items. Indexes 8 to 12 are network addresses. Index
    // 13 is the font size. Indexes 14 to 18 are port paths. The blanks and the tab exercise
    // trimming.
    return {"Caixa Balcão",
            " PSCozinha ",
            "12",
            "12",
            "Informar Porta",
            "Monitor Cozinha",
            "Visualizar",
            "S",
            " 192.168.0.10 ",
            "192.168.0.11",
            "",
            "",
            "192.168.0.14\t",
            " 10 ",
            "/dev/usb/lp0 ",
            "",
            "",
            "",
            "//server/bar"};
}

// Starts from a default PanelSettings, so only what the lines set differs from the defaults.
PanelSettings Applied(const QStringList &lines)
{
    PanelSettings settings;
    ApplyPrinterSettings(lines, settings);
    return settings;
}

} // namespace

class TestConfigFiles : public QObject {
    Q_OBJECT
private slots:
    // Each reader with its defaults; an empty stored name means no file.
    void readersApplyDefaults_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        QTest::addRow("server: no file") << "server"
                                         << "" << QByteArray() << "127.0.0.1";
        QTest::addRow("server: address") << "server"
                                         << "SetupRede.Ini" << QByteArray("192.168.0.5\r\nignored\r\n")
                                         << "192.168.0.5";
        // The server address is returned untrimmed, unlike the port, where one trailing blank
        // falls back to 80.
        QTest::addRow("server: kept untrimmed") << "server"
                                                << "setuprede.ini" << QByteArray(" 10.0.0.1 \r\n") << " 10.0.0.1 ";
        QTest::addRow("server: blank first line")
            << "server"
            << "SetupRede.Ini" << QByteArray(" \t\r\n10.0.0.1\r\n") << "127.0.0.1";
        QTest::addRow("server: empty file") << "server"
                                            << "SetupRede.Ini" << QByteArray() << "127.0.0.1";
        // The byte-order mark is not stripped. Each of its bytes becomes one character in front of
        // the address.
        QTest::addRow("server: byte-order mark is text") << "server"
                                                         << "SetupRede.Ini"
                                                         << QByteArray("\xEF\xBB\xBF"
                                                                       "192.168.0.5\r\n")
                                                         << "\u00EF\u00BB\u00BF"
                                                            "192.168.0.5";
        QTest::addRow("port: no file") << "port"
                                       << "" << QByteArray() << "80";
        QTest::addRow("port: 8080") << "port"
                                    << "PortaServerWeb.ini" << QByteArray("8080\r\n") << "8080";
        // The port is kept as text, so "080" is not normalised to "80".
        QTest::addRow("port: leading zero kept") << "port"
                                                 << "PortaServerWeb.ini" << QByteArray("080\r\n") << "080";
        QTest::addRow("port: trailing blank") << "port"
                                              << "PortaServerWeb.ini" << QByteArray("8080 \r\n") << "80";
        QTest::addRow("port: empty first line") << "port"
                                                << "PortaServerWeb.ini" << QByteArray("\r\n8080\r\n") << "80";
        QTest::addRow("port: letters") << "port"
                                       << "PortaServerWeb.ini" << QByteArray("http\r\n") << "80";
        QTest::addRow("font: no file") << "font"
                                       << "" << QByteArray() << "7";
        QTest::addRow("font: 9") << "font"
                                 << "FONTE.ini" << QByteArray("9\r\n") << "9";
        QTest::addRow("font: letters") << "font"
                                       << "fonte.INI" << QByteArray("nove\r\n") << "7";
        QTest::addRow("font: empty") << "font"
                                     << "fonte.INI" << QByteArray() << "7";
    }
    void readersApplyDefaults()
    {
        QFETCH(QString, reader);
        QFETCH(QString, stored);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        Installation install;
        if (!stored.isEmpty())
            install.Write(stored, bytes);
        // ReadFontSize returns a number, so it is compared as text through QString::number.
        const QString read = reader == "server" ? ReadServerCandidate(install.root)
                             : reader == "port" ? ReadWebPort(install.root)
                                                : QString::number(ReadFontSize(install.root));
        QCOMPARE(read, value);
    }

    void printerSettingsReachEveryControl()
    {
        const QStringList lines = FullPrinterSettings();
        const PanelSettings s = Applied(lines);
        // Selectors exactly as read; addresses, font size and ports trimmed.
        QCOMPARE(s.destinations, (std::array<QString, 5>{"Caixa Balcão", " PSCozinha ", "Informar Porta",
                                                         "Monitor Cozinha", "Visualizar"}));
        QCOMPARE(s.feedLines, QStringLiteral("12"));
        QVERIFY(s.groupItems);
        QCOMPARE(s.networkAddresses, (std::array<QString, 5>{"192.168.0.10", "192.168.0.11", "", "", "192.168.0.14"}));
        QCOMPARE(s.fontSize, QStringLiteral("10"));
        QCOMPARE(s.portPaths, (std::array<QString, 5>{"/dev/usb/lp0", "", "", "", "//server/bar"}));
        QCOMPARE(s.savedLines, lines);
        // KitchenFontSize reads savedLines at index 13, not the trimmed fontSize field, which is
        // why "10" in the field does not count.
        QCOMPARE(KitchenFontSize(s), 7); // " 10 " has a trailing blank: not a whole number
    }

    void shortFileEmptiesTheRest()
    {
        PanelSettings s = Applied(FullPrinterSettings());
        // These five lines fill destinations from indexes 0, 1 and 4. Every field a missing line
        // would fill is emptied, so nothing from the full file survives.
        ApplyPrinterSettings({"Caixa", "Cozinha", "3", "3", "Bar"}, s);
        QCOMPARE(s.destinations, (std::array<QString, 5>{"Caixa", "Cozinha", "Bar", "", ""}));
        QCOMPARE(s.feedLines, QStringLiteral("3"));
        QVERIFY(!s.groupItems);
        QCOMPARE(s.networkAddresses, (std::array<QString, 5>{}));
        QCOMPARE(s.portPaths, (std::array<QString, 5>{}));
        QCOMPARE(s.fontSize, QString());
        QCOMPARE(KitchenFontSize(s), 7);
    }

    void lineEndsDoNotMatter()
    {
        Installation install;
        // A 60-character name checks that no length limit cuts the name short.
        const QString printer60 = QString(60, 'P');
        install.Write("crlf.ini", printer60.toLatin1() + "\r\nCozinha\r\n9\r\n9\r\n");
        install.Write("lf.ini", printer60.toLatin1() + "\nCozinha\n9\n9\n");
        const PanelSettings crlf = Applied(ReadLineFile(install.File("crlf.ini")).lines);
        const PanelSettings lf = Applied(ReadLineFile(install.File("lf.ini")).lines);
        QCOMPARE(PrinterSettingsLines(lf), PrinterSettingsLines(crlf));
        QCOMPARE(crlf.destinations[0], printer60);
        QCOMPARE(crlf.feedLines, QStringLiteral("9"));
    }

    void feedLineCount_data()
    {
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line3");
        QTest::addColumn<QString>("feedLines");
        QTest::addRow("letters then 5") << "abc"
                                        << "5"
                                        << "5";
        QTest::addRow("5 then letters") << "5"
                                        << "abc"
                                        << "5";
        QTest::addRow("line 3 wins") << "4"
                                     << "6"
                                     << "6";
        QTest::addRow("blank and leading zero") << " 07"
                                                << ""
                                                << "7";
        QTest::addRow("negative kept") << "-2"
                                       << "-2"
                                       << "-2";
        QTest::addRow("neither: field unchanged") << "abc"
                                                  << "9 "
                                                  << "11";
    }
    void feedLineCount()
    {
        QFETCH(QString, line2);
        QFETCH(QString, line3);
        QFETCH(QString, feedLines);
        PanelSettings s;
        // The field is preset to "11" so the last row can show it was left alone.
        s.feedLines = QStringLiteral("11");
        // Only four lines are given, so just the feed-line indexes 2 and 3 matter here.
        ApplyPrinterSettings({"", "", line2, line3}, s);
        QCOMPARE(s.feedLines, feedLines);
    }

    void groupItemsOnlyForCapitalS_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ticked");
        QTest::addRow("S") << "S" << true;
        QTest::addRow("lower s") << "s" << false;
        QTest::addRow("S and blank") << "S " << false;
        QTest::addRow("N") << "N" << false;
        QTest::addRow("SIM") << "SIM" << false;
    }
    void groupItemsOnlyForCapitalS()
    {
        QFETCH(QString, line);
        QFETCH(bool, ticked);
        PanelSettings s;
        // The field is preset to the opposite value, so each row proves ApplyPrinterSettings wrote
        // it.
        s.groupItems = !ticked;
        ApplyPrinterSettings({"", "", "", "", "", "", "", line}, s);
        QCOMPARE(s.groupItems, ticked);
    }

    void saveWritesWhatRestores()
    {
        Installation install;
        PanelSettings s = Applied(FullPrinterSettings());
        s.feedLines = QStringLiteral("abc");
        SavePrinterSettings(install.root, s);
        QCOMPARE(s.feedLines, QStringLiteral("7"));
        const QByteArray first = ReadBytes(install.File("ImpPalm.INI"));
        // The name is saved in a single-byte encoding (\xE3), and each line ends in CRLF.
        QVERIFY(first.startsWith("Caixa Balc\xE3o\r\n PSCozinha \r\n7\r\n7\r\nInformar Porta\r\n"));
        // The trimmed values are written: "10" rather than " 10 ", and "/dev/usb/lp0" without its
        // trailing blank.
        QVERIFY(first.endsWith("\r\n10\r\n/dev/usb/lp0\r\n\r\n\r\n\r\n//server/bar\r\n"));
        QCOMPARE(first.count("\r\n"), 19);
        // After saving, savedLines equals what a fresh read of the file returns.
        QCOMPARE(s.savedLines, ReadLineFile(install.File("ImpPalm.INI")).lines);

        // Restoring the saved file and saving again changes nothing.
        PanelSettings restored = Applied(ReadLineFile(install.File("ImpPalm.INI")).lines);
        // Saving again what was read back produces identical bytes: the format is stable after one
        // save.
        SavePrinterSettings(install.root, restored);
        QCOMPARE(ReadBytes(install.File("ImpPalm.INI")), first);
        QCOMPARE(PrinterSettingsLines(restored), PrinterSettingsLines(s));
    }

    // The backup file beside the printer settings: the printer settings keep
    // their 19 lines; a missing or bad seconds line gives the default.
    void backupSettings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("backups");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QStringList>("seconds");
        // QStringList(5) is five empty strings. Without a file, the seconds default to 15 and 30.
        QTest::addRow("missing") << QByteArray() << QStringList(5) << QStringList(5) << QStringList{"15", "30"};
        // Indexes 0 to 4 are backup destinations, 5 to 9 are their port paths, and 10 and 11 are
        // the two seconds values. Here index 6 is kitchen 1's path, and it is trimmed.
        QTest::addRow("kitchen 1 only, short file")
            << QByteArray("\r\nInformar Porta\r\n\r\n\r\n\r\n\r\n socket://10.1.1.9 \r\n")
            << QStringList{"", "Informar Porta", "", "", ""} << QStringList{"", "socket://10.1.1.9", "", "", ""}
            << QStringList{"15", "30"};
        QTest::addRow("every line") << QByteArray(
            "Caixa 2\r\nCOZINHA B\r\nVisualizar\r\nNao Imprimir\r\nBAR\r\n/a\r\n/b\r\n/c\r\n/d\r\n/e\r\n"
            "5\r\n60\r\n") << QStringList{"Caixa 2", "COZINHA B", "Visualizar", "Nao Imprimir", "BAR"}
                                    << QStringList{"/a", "/b", "/c", "/d", "/e"} << QStringList{"5", "60"};
        // Zero and "abc" are both rejected, and each falls back to its own default.
        QTest::addRow("seconds not positive whole numbers")
            << QByteArray("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\nabc\r\n") << QStringList(5) << QStringList(5)
            << QStringList{"15", "30"};
    }
    void backupSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, backups);
        QFETCH(QStringList, ports);
        QFETCH(QStringList, seconds);
        Installation install;
        if (!file.isNull())
            install.Write("ImpReserva.INI", file);
        PanelSettings s = Applied(FullPrinterSettings());
        const QStringList printerLines = PrinterSettingsLines(s);
        ApplyBackupSettings(ReadLineFile(BackupSettingsPath(install.root)).lines, s);
        QCOMPARE(QStringList(s.backupDestinations.begin(), s.backupDestinations.end()), backups);
        QCOMPARE(QStringList(s.backupPortPaths.begin(), s.backupPortPaths.end()), ports);
        QCOMPARE((QStringList{s.failoverSeconds, s.checkSeconds}), seconds);
        // Applying the backup file leaves the printer settings lines untouched.
        QCOMPARE(PrinterSettingsLines(s), printerLines);

        // Saved and read back: the same settings, twelve lines.
        SaveBackupSettings(install.root, s);
        const LineFile saved = ReadLineFile(BackupSettingsPath(install.root));
        // A short or missing source still saves all twelve lines.
        QCOMPARE(saved.lines.size(), 12);
        PanelSettings restored;
        ApplyBackupSettings(saved.lines, restored);
        QCOMPARE(BackupSettingsLines(restored), BackupSettingsLines(s));
        QCOMPARE(PrinterSettingsLines(s).size(), 19);
    }

    void savedFontSizeCountsForKitchenTickets_data()
    {
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<int>("kitchen");
        QTest::addRow("number") << "10" << 10;
        QTest::addRow("leading blank") << " 12" << 12;
        QTest::addRow("empty") << "" << 7;
        QTest::addRow("letters") << "grande" << 7;
    }
    void savedFontSizeCountsForKitchenTickets()
    {
        QFETCH(QString, fontSize);
        QFETCH(int, kitchen);
        Installation install;
        PanelSettings s;
        QCOMPARE(KitchenFontSize(s), 7);
        s.fontSize = fontSize;
        QCOMPARE(KitchenFontSize(s), 7); // the field counts only once saved
        SavePrinterSettings(install.root, s);
        // The field is written at index 13 exactly as typed, blanks included.
        QCOMPARE(s.savedLines.value(13), fontSize);
        // Once saved, a leading blank is accepted (" 12" gives 12), and a non-number gives 7.
        QCOMPARE(KitchenFontSize(s), kitchen);
    }

    void saveIntoExistingFileOfAnotherCase()
    {
        Installation install;
        // A save finds the file whatever the case of its name and writes into it, rather than
        // creating ImpPalm.INI beside it.
        install.Write("IMPPALM.ini", "old\r\n");
        PanelSettings s;
        SavePrinterSettings(install.root, s);
        QCOMPARE(QDir(install.File("")).entryList(QDir::Files), QStringList{"IMPPALM.ini"});
        QCOMPARE(ReadLineFile(install.File("IMPPALM.ini")).lines, PrinterSettingsLines(s));
    }

    void failedSaveStillReplacesTheCopy()
    {
        QTemporaryDir dir; // no bares folder: the file cannot be written
        PanelSettings s;
        s.feedLines = QStringLiteral("x");
        s.fontSize = QStringLiteral("14");
        // The save throws, yet the settings were already normalised and savedLines already
        // replaced. KitchenFontSize therefore reports 14 even though nothing reached disk.
        QVERIFY_THROWS_EXCEPTION(FileError, SavePrinterSettings(InstallRoot(dir.path()), s));
        QCOMPARE(s.feedLines, QStringLiteral("7"));
        QCOMPARE(s.savedLines.size(), 19);
        QCOMPARE(KitchenFontSize(s), 14);
    }

    void webPortWrittenAsOneLine()
    {
        Installation install;
        // Any old extra lines are dropped; the file becomes exactly one CRLF-ended line.
        install.Write("portaserverweb.INI", "80\r\nold\r\n");
        WriteWebPort(install.root, QStringLiteral("8080"));
        QCOMPARE(ReadBytes(install.File("portaserverweb.INI")), QByteArray("8080\r\n"));
        QCOMPARE(ReadWebPort(install.root), QStringLiteral("8080"));
    }

    void effectivePort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port");
        QTest::addRow("empty") << ""
                               << "80";
        QTest::addRow("not a number") << "80a"
                                      << "80";
        // A leading blank passes EffectivePort unchanged, while "80a" and an empty text give "80".
        QTest::addRow("unchanged") << " 8080"
                                   << " 8080";
    }
    void effectivePort()
    {
        QFETCH(QString, text);
        QFETCH(QString, port);
        QCOMPARE(EffectivePort(text), port);
    }

    void receiptSetupLinesByNumber()
    {
        Installation install;
        QVERIFY(!ReadReceiptSetup(install.root).exists);
        QByteArray bytes;
        for (int n = 0; n < 23; ++n)
            bytes += "linha " + QByteArray::number(n) + "\r\n";
        install.Write("SETUP.ini", bytes.replace("linha 0", "Servi\xE7o"));
        const LineFile setup = ReadReceiptSetup(install.root);
        QVERIFY(setup.exists);
        QCOMPARE(setup.Line(0), QStringLiteral("Serviço"));
        QCOMPARE(setup.Line(12), QStringLiteral("linha 12"));
        QCOMPARE(setup.Line(22), QStringLiteral("linha 22"));
        // Asking for a line past the end returns an empty string rather than failing.
        QCOMPARE(setup.Line(23), QString());
    }

    void unreadableFileRaises()
    {
        Installation install;
        // A directory with the file's name makes the read fail. The FileError text must name that
        // path.
        QDir().mkpath(install.File("PortaServerWeb.ini"));
        try {
            ReadWebPort(install.root);
            QFAIL("no FileError");
        } catch (const FileError &error) {
            QVERIFY2(error.Text().contains(install.File("PortaServerWeb.ini")), qPrintable(error.Text()));
        }
    }
};

QTEST_APPLESS_MAIN(TestConfigFiles)
#include "test_config_files.moc"
