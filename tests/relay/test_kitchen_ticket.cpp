// Kitchen ticket text: table keys, name and note lines, quantity line, order
// counter file and the header.
#include "config/regional.h"
#include "config/text_codec.h"
#include "relay/kitchen_ticket.h"
#include "relay/table_key.h"
#include "testkit/fakes.h"
#include "testkit/temp_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

// Unit tests of the ticket's text builders and of the order counter, each driven by a data table
// of inputs and expected outputs. The header test runs StartKitchenTicket on a CycleContext built
// from fakes and temporary files, with no database connected.
class TestKitchenTicket : public QObject {
    Q_OBJECT

private slots:
    // Sets the pt_BR locale first, which the rows rely on: "12,5" reads as a number and quantities
    // print with a decimal comma.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // A numeric mesa is trimmed, rounded and padded with zeros to six digits ("12,5" becomes 13,
    // then "000013"), while one of seven digits stays as it is. Text has apostrophes turned into
    // dots and accents dropped. " A12 " is trimmed, while the longer " Mesa 12 " keeps its blanks.
    void tableKey_data()
    {
        QTest::addColumn<QString>("mesa");
        QTest::addColumn<QString>("key");
        QTest::addRow("number padded") << "12"
                                       << "000012";
        QTest::addRow("number with blanks") << " 12 "
                                            << "000012";
        QTest::addRow("decimal comma rounds") << "12,5"
                                              << "000013";
        QTest::addRow("letters trimmed") << " A12 "
                                         << "A12";
        QTest::addRow("apostrophe made plain") << "d'a"
                                               << "d.a";
        QTest::addRow("six digits unchanged") << "123456"
                                              << "123456";
        QTest::addRow("seven digits unchanged") << "1234567"
                                                << "1234567";
        QTest::addRow("long text untrimmed") << " Mesa 12 "
                                             << " Mesa 12 ";
        QTest::addRow("accents made plain") << "Balcão"
                                            << "Balcao";
    }
    void tableKey()
    {
        QFETCH(QString, mesa);
        QFETCH(QString, key);
        QCOMPARE(TableKey(mesa), key);
    }

    // Names are put in capitals and cut into lines of 27 characters, at most three: 43 characters
    // give 27 and 16, and 90 give three full lines. A name with "##" markers gives one line per
    // part, prefixed with its share. Text after the last marker is dropped. A fifth part is
    // dropped, with the other four shown as quarters. A single part gets no share. Parts are not
    // cut at 27, and only their leading blanks are trimmed.
    void nameLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("short") << "Refrigerante lata" << QStringList{"REFRIGERANTE LATA"};
        QTest::addRow("43 characters") << "Pizza grande calabresa e mussarela especial"
                                       << QStringList{"PIZZA GRANDE CALABRESA E MU", "SSARELA ESPECIAL"};
        QTest::addRow("60 characters") << QString(60, QLatin1Char('a'))
                                       << QStringList{QString(27, 'A'), QString(27, 'A'), QString(6, 'A')};
        QTest::addRow("90 characters cut at 81")
            << QString(90, QLatin1Char('b')) << QStringList{QString(27, 'B'), QString(27, 'B'), QString(27, 'B')};
        QTest::addRow("accented letters") << "Pão de açúcar à moda" << QStringList{"PÃO DE AÇÚCAR À MODA"};
        // µ and ß stay as written while the other letters are put in capitals.
        QTest::addRow("capital outside the code page") << "Açaí 500µl, ß" << QStringList{"AÇAÍ 500µL, ß"};
        QTest::addRow("halves") << "Calabresa##Mussarela##" << QStringList{"1/2 CALABRESA", "1/2 MUSSARELA"};
        QTest::addRow("thirds, parts trimmed") << "A## B ##C##" << QStringList{"1/3 A", "1/3 B ", "1/3 C"};
        QTest::addRow("fifth part dropped") << "A##B##C##D##E##" << QStringList{"1/4 A", "1/4 B", "1/4 C", "1/4 D"};
        QTest::addRow("one part") << "Calabresa##" << QStringList{"CALABRESA"};
        QTest::addRow("text after last marker") << "Calabresa##Mussarela" << QStringList{"CALABRESA"};
        QTest::addRow("long part not cut")
            << QString(30, 'c') + "##x##" << QStringList{"1/2 " + QString(30, 'C'), "1/2 X"};
    }
    void nameLines()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QCOMPARE(ItemNameLines(name), lines);
    }

    // The "** Sem complemento **" placeholder, even with blanks around it, and a blank note give
    // no lines. Other notes lose accents, have apostrophes turned into dots, and are cut into
    // 34-character pieces, so 80 characters give 34, 34 and 12. Each piece after the first is
    // trimmed, while the first keeps its leading blanks.
    void noteLines_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("no note") << "** Sem complemento **" << QStringList{};
        QTest::addRow("no note, blanks around") << "  ** Sem complemento ** " << QStringList{};
        QTest::addRow("blanks") << "   " << QStringList{};
        QTest::addRow("apostrophe and accents") << "Pão d'água" << QStringList{"Pao d.agua"};
        QTest::addRow("80 characters") << QString(80, 'n')
                                       << QStringList{QString(34, 'n'), QString(34, 'n'), QString(12, 'n')};
        QTest::addRow("pieces trimmed") << QString(34, 'x') + "   sem gelo"
                                        << QStringList{QString(34, 'x'), "sem gelo"};
        QTest::addRow("leading blanks kept") << "  bem passado" << QStringList{"  bem passado"};
    }
    void noteLines()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, lines);
        QCOMPARE(NoteLines(note), lines);
    }

    // The quantity is written with at most two decimals and a comma, padded or cut to five
    // characters, then a blank before COD. For example, 1.5 gives "1,5" plus two blanks, then the
    // blank, and 123456 gives 12345.
    void quantityLine_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("line");
        QTest::addRow("whole") << 2.0 << "QTD: 2     COD:123";
        QTest::addRow("decimal comma") << 1.5 << "QTD: 1,5   COD:123";
        QTest::addRow("two decimals at most") << 0.125 << "QTD: 0,13  COD:123";
        QTest::addRow("cut to five") << 123456.0 << "QTD: 12345 COD:123";
    }
    void quantityLine()
    {
        QFETCH(double, quantity);
        QFETCH(QString, line);
        QCOMPARE(QuantityLine(quantity, QStringLiteral("123")), line);
    }

    // Each draw returns the counter file's first line as written and stores the next number
    // followed by CRLF, so "007" is returned as "007" and then 8. A missing, empty or non-numeric
    // file starts at 1, lines after the first are dropped, and after 2147483647 the next draw
    // gives 1.
    void orderCounter_data()
    {
        QTest::addColumn<QByteArray>("file"); // "<none>": no file
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("first ticket ever") << QByteArray("<none>") << QStringList{"1", "2"} << QByteArray("3\r\n");
        QTest::addRow("41") << QByteArray("41\r\n") << QStringList{"41", "42"} << QByteArray("43\r\n");
        QTest::addRow("leading zeros") << QByteArray("007") << QStringList{"007", "8"} << QByteArray("9\r\n");
        QTest::addRow("other lines dropped") << QByteArray("5\nx\n") << QStringList{"5"} << QByteArray("6\r\n");
        QTest::addRow("empty") << QByteArray("") << QStringList{"1"} << QByteArray("2\r\n");
        QTest::addRow("not a number") << QByteArray("4a\r\n") << QStringList{"1"} << QByteArray("2\r\n");
        QTest::addRow("largest counter") << QByteArray("2147483647") << QStringList{"2147483647", "1"}
                                         << QByteArray("2\r\n");
    }
    void orderCounter()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, numbers);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("Bares"));
        const InstallRoot root(dir.path());
        if (file != "<none>")
            WriteBytes(dir.filePath(QStringLiteral("Bares/PEDIDO.ini")), file);
        QStringList drawn;
        for (qsizetype i = 0; i < numbers.size(); ++i)
            drawn << DrawOrderNumber(root);
        QCOMPARE(drawn, numbers);
        // The file is written as Bares/PEDIDO.ini but read through root.Bares as pedido.INI, so
        // the comparison needs both spellings to reach the same file.
        QCOMPARE(ReadBytes(root.Bares(QStringLiteral("pedido.INI"))), after);
    }

    void orderCounterUnwritable()
    {
        QTemporaryDir dir; // no bares folder
        // Drawing a number with nowhere to write the counter must throw a std::exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, DrawOrderNumber(InstallRoot(dir.path())));
    }

    // The font size comes from the saved copy of ImpPalm.INI, refreshed from
    // the file when it exists; the live selectors are left alone.
    void header_data()
    {
        QTest::addColumn<QByteArray>("settingsFile"); // "<none>": no file
        QTest::addColumn<QStringList>("savedBefore");
        QTest::addColumn<int>("fontSize");
        // Nineteen saved lines with the font size at index 13; the file in the third row likewise
        // carries 11 on its fourteenth line.
        QStringList saved(19);
        saved[13] = QStringLiteral("9");
        QTest::addRow("no file, no copy") << QByteArray("<none>") << QStringList{} << 7;
        QTest::addRow("no file, copy kept") << QByteArray("<none>") << saved << 9;
        QTest::addRow("file refreshes the copy")
            << QByteArray("Visualizar\r\nNao Imprimir\r\n3\r\n3\r\n\r\n\r\n\r\nN\r\n\r\n\r\n\r\n\r\n\r\n11\r\n")
            << saved << 11;
        // An unreadable size in the file gives 7 rather than the saved copy's 9, because the file
        // replaces the copy.
        QTest::addRow("font size not a number") << QByteArray("a\nb\n\n\n\n\n\n\n\n\n\n\n\n11 pt\n") << saved << 7;
    }
    void header()
    {
        QFETCH(QByteArray, settingsFile);
        QFETCH(QStringList, savedBefore);
        QFETCH(int, fontSize);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("bares"));
        const InstallRoot root(dir.path());
        if (settingsFile != "<none>")
            WriteBytes(root.Bares(QStringLiteral("ImpPalm.INI")), settingsFile);
        // The counter holds 41, so the header's order line reads 41.
        WriteBytes(root.Bares(QStringLiteral("pedido.INI")), "41\r\n");

        Datasets datasets; // never connected: the header reads no database
        PanelSettings settings;
        // Sets a destination on a selector, so the check below can show that loading the font size
        // leaves the selectors unchanged.
        settings.destinations[1] = QStringLiteral("Informar Porta");
        settings.savedLines = savedBefore;
        Routing routing = MakeRouting(settings);
        const Routing before = routing;
        PrintBuffer buffer;
        // A line left from an earlier ticket, which the expected lines show is replaced rather
        // than appended to.
        buffer.lines = {QStringLiteral("previous ticket")};
        RecordingPrinters printers;
        RecordingViewer viewer;
        FixedClock clock;
        RelayState relay;
        CycleContext context{datasets, routing, root, buffer, printers, viewer, clock, relay};

        StartKitchenTicket(context, QStringLiteral("000012"), QStringLiteral("BALCAO"));

        // The header holds the order number, table key, waiter, the fixed clock's time and a rule
        // of 28 equals signs.
        QCOMPARE(buffer.lines, (QStringList{"PEDIDO       :41", "COMANDA/MESA.:000012", "Garcom :BALCAO",
                                            "10/12/2025 - 14:03:22", "============================"}));
        QCOMPARE(buffer.fontSize, fontSize);
        QCOMPARE(routing.destinations, before.destinations);
        QCOMPARE(routing.kitchenFontSize, fontSize); // the refreshed copy serves the next ticket too
    }
};

QTEST_GUILESS_MAIN(TestKitchenTicket)
#include "test_kitchen_ticket.moc"
