// The bill phase against real databases, real configuration files, a real
// port file and a real CUPS queue.
#include "bill/bill_receipt.h"
#include "bill/item_grouping.h"
#include "config/config_files.h"
#include "config/regional.h"
#include "config/text_codec.h"
#include "db/sql_text.h"
#include "print/qt_print_system.h"
#include "relay/bill_phase.h"
#include "relay/poll_cycle.h"
#include "testkit/cups_queue.h"
#include "testkit/fakes.h"
#include "testkit/log_lines.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"
#include "testkit/test_databases.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace vantro;
using namespace vantro::test;

namespace {

// These two rules mark the limits that Totals uses. The last line of '=' closes the item list, and
// the first line of '-' after it ends the totals.
const QString kEquals = QStringLiteral("=====================================");
const QString kDashes = QStringLiteral("-------------------------------------");

// The totals part of a receipt, from the items' "Total" up to the dash line,
// each line as "label=value" (blanks between them dropped).
QStringList Totals(const QStringList &receipt)
{
    QStringList block;
    for (qsizetype i = receipt.lastIndexOf(kEquals) + 1; i < receipt.size() && receipt[i] != kDashes; ++i)
        block << receipt[i].trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}"))).join(QLatin1Char('='));
    return block;
}

} // namespace

// Drives RunBillPhase against the fixture's databases and configuration files. One fixture is
// shared by all slots and emptied by init; tests that need a fresh cycle or another print system
// rebuild it with NewFixture.
class TestBillPhase : public QObject {
    Q_OBJECT

    std::unique_ptr<RelayFixture> fixture;
    BillOptions options{QStringLiteral("CANTINA BELLA"), true};
    // Gives each inserted item row a distinct id. init does not reset it, so ids keep rising
    // across tests while the tables themselves are emptied.
    int itemId = 0;

    // Fresh databases with one waiter, receipts sent to printSystem (recorded when null).
    void NewFixture(PrintSystem *printSystem)
    {
        // Replacing the unique_ptr destroys the previous fixture first. Waiter code 3 is
        // OpenBill's default, so receipts name JOAO unless a test says otherwise.
        fixture = std::make_unique<RelayFixture>(printSystem);
        Main(QStringLiteral("insert into vendedor (codigo, nome) values ('3', 'JOAO')"));
    }
    void RunPhase()
    {
        // Routing is rebuilt from the settings on every run, so a destination or port changed by a
        // test takes effect.
        fixture->routing = MakeRouting(fixture->settings);
        RunBillPhase(fixture->context, options);
    }

    void Main(const QString &sql) { TestDatabases::Exec(fixture->datasets.Logon, sql); }
    void Handheld(const QString &sql) { TestDatabases::Exec(fixture->datasets.LogonP, sql); }
    // A bill request is a handheld mesa row with cozinha '7', the value the phase selects on;
    // quant carries the number of persons used for the split. The table and persons are quoted
    // with QuoteSql.
    void Request(int id, const QString &table, const QString &persons)
    {
        Handheld(QStringLiteral("insert into mesa (id, mesa, cozinha, quant) values ('%1', %2, '7', %3)")
                     .arg(id)
                     .arg(QuoteSql(table), QuoteSql(persons)));
    }
    // Opens the bill with status '0' and the fixed time 19:45:00, which the receipt prints as
    // "Abertura". The delivery is printed as "Tx de Entrega" and paid as "Antecipacao/Outros (-)".
    void OpenBill(const QString &table, double delivery = 0, double paid = 0,
                  const QString &waiter = QStringLiteral("3"))
    {
        Main(
            QStringLiteral(
                "insert into cabmesa (mesa, vendedor, hora, delivery, valor, status) values (%1, %2, '19:45:00', '%3', '%4', '0')")
                .arg(QuoteSql(table), QuoteSql(waiter))
                .arg(delivery)
                .arg(paid));
    }
    void Item(const QString &table, const QString &code, const QString &name, double price, double quantity)
    {
        ++itemId;
        Main(QStringLiteral(
                 "insert into mesa (id, mesa, codigo, nomep, valor, quant) values ('%1', %2, %3, %4, '%5', '%6')")
                 .arg(itemId)
                 .arg(QuoteSql(table), QuoteSql(code), QuoteSql(name))
                 .arg(price)
                 .arg(quantity));
    }
    // Items worth 100,00 in all.
    void HundredOfItems(const QString &table)
    {
        // 2 × 35 = 70 plus 4 × 7,5 = 30 gives the 100,00 that the charge rows start from.
        Item(table, QStringLiteral("1023"), QStringLiteral("PIZZA CALABRESA"), 35, 2);
        Item(table, QStringLiteral("7"), QStringLiteral("REFRIGERANTE"), 7.5, 4);
    }
    void WriteSetup(const QString &service, const QString &cover)
    {
        QStringList lines(23);
        lines[0] = QStringLiteral("Taxa de Servico");
        lines[1] = service;
        lines[2] = cover;
        lines[22] = QStringLiteral("Couvert");
        WriteLineFile(fixture->root.Bares(QStringLiteral("setup.INI")), lines);
    }
    QStringList MainRows(const QString &sql) { return TestDatabases::Rows(fixture->datasets.Logon, sql); }
    QStringList HandheldRows(const QString &sql) { return TestDatabases::Rows(fixture->datasets.LogonP, sql); }
    // value() yields an empty list when that receipt was never shown, so index checks fail by
    // comparison rather than crash.
    QStringList Shown(int receipt) { return fixture->viewer.shown.value(receipt).lines; }

private slots:
    void initTestCase()
    {
        // Set before the fixture is built, so amounts come out with decimal commas, such as
        // "100,00".
        Regional::Override(QStringLiteral("pt_BR"));
        NewFixture(nullptr);
    }

    // Every slot starts from the same state: both databases emptied, no setup or font file,
    // receipts sent to the viewer ("Visualizar") with no port, and nothing recorded.
    void init()
    {
        for (const char *table : {"cabmesa", "mesa", "fila_impressao"})
            Main(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Handheld(QStringLiteral("delete from mesa"));
        QFile::remove(fixture->root.Bares(QStringLiteral("setup.INI")));
        QFile::remove(fixture->root.Bares(QStringLiteral("fonte.INI")));
        fixture->settings.destinations[0] = QStringLiteral("Visualizar");
        fixture->settings.portPaths[0].clear();
        fixture->viewer.shown.clear();
        fixture->printers.jobs.clear();
    }

    // Destroys the fixture while the test application still exists.
    void cleanupTestCase() { fixture.reset(); }

    void charges_data()
    {
        QTest::addColumn<double>("delivery");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QStringList>("totals");

        // 10% service on items plus delivery: (100 + 5) × 0,10 = 10,50, and 100 + 5 + 10,50 =
        // 115,50. With no persons there is no split line.
        QTest::addRow("service on items plus delivery") << 5.0 << 0.0 << "10"
                                                        << ""
                                                        << "0" << QStringList{"Total=100,00",
                                                                              "Tx de Entrega=5,00",
                                                                              "Taxa de Servico=10,50",
                                                                              "-------------",
                                                                              "Total=115,50",
                                                                              "",
                                                                              ""};
        // The cover is 5 × 4 persons = 20,00 and is left out of the service base, which stays
        // 10,50. The total is 135,50, and 135,50 / 4 = 33,875, printed as 33,88.
        QTest::addRow("cover per person, not serviced") << 5.0 << 0.0 << "10"
                                                        << "5"
                                                        << "4"
                                                        << QStringList{"Total=100,00",
                                                                       "Tx de Entrega=5,00",
                                                                       "Taxa de Servico=10,50",
                                                                       "Couvert=20,00",
                                                                       "-------------",
                                                                       "Total=135,50",
                                                                       "",
                                                                       "",
                                                                       "Desp p/Pessoas [4]=33,88"};
        // The paid amount is shown and taken off before the split: (115,50 − 50) / 3 = 21,833…,
        // printed as 21,83.
        QTest::addRow("paid shown, split of the rest") << 5.0 << 50.0 << "10"
                                                       << ""
                                                       << "3"
                                                       << QStringList{"Total=100,00",
                                                                      "Tx de Entrega=5,00",
                                                                      "Taxa de Servico=10,50",
                                                                      "-------------",
                                                                      "Total=115,50",
                                                                      "",
                                                                      "",
                                                                      "Antecipacao/Outros (-)=50,00",
                                                                      "Desp p/Pessoas [3]=21,83"};
        // A delivery of 0,01 prints no line and adds nothing, while 0,02 in the next row is
        // printed and added.
        QTest::addRow("one-cent delivery ignored")
            << 0.01 << 0.0 << "0"
            << ""
            << "0" << QStringList{"Total=100,00", "-------------", "Total=100,00", "", ""};
        QTest::addRow("two-cent delivery")
            << 0.02 << 0.0 << "0"
            << ""
            << "0" << QStringList{"Total=100,00", "Tx de Entrega=0,02", "-------------", "Total=100,02", "", ""};
        // A rate written as "0,00" still prints the service line with 0,00.
        QTest::addRow("service 0,00 still printed")
            << 0.0 << 0.0 << "0,00"
            << ""
            << "0" << QStringList{"Total=100,00", "Taxa de Servico=0,00", "-------------", "Total=100,00", "", ""};
        // A rate and cover that are not numbers print neither line; 100,00 / 2 persons gives 50,00
        // each.
        QTest::addRow("service not a number")
            << 0.0 << 0.0 << "abc"
            << "abc"
            << "2" << QStringList{"Total=100,00", "-------------", "Total=100,00", "", "", "Desp p/Pessoas [2]=50,00"};
        // With zero persons the cover line is printed as 0,00, and no split line follows.
        QTest::addRow("no persons: cover of zero, no split")
            << 0.0 << 0.0 << "0"
            << "5"
            << "0" << QStringList{"Total=100,00", "Couvert=0,00", "-------------", "Total=100,00", "", ""};
        // A cover of 0,004 × 2 = 0,008 rounds to zero. Unlike the zero-person row, no cover line
        // is printed.
        QTest::addRow("cover rounding to zero")
            << 0.0 << 0.0 << "0"
            << "0,004"
            << "2" << QStringList{"Total=100,00", "-------------", "Total=100,00", "", "", "Desp p/Pessoas [2]=50,00"};
    }

    void charges()
    {
        QFETCH(double, delivery);
        QFETCH(double, paid);
        QFETCH(QString, service);
        QFETCH(QString, cover);
        QFETCH(QString, persons);
        QFETCH(QStringList, totals);

        WriteSetup(service, cover);
        OpenBill(QStringLiteral("12"), delivery, paid);
        HundredOfItems(QStringLiteral("12"));
        Request(57, QStringLiteral("12"), persons);
        RunPhase();

        // Exactly one receipt per request reaches the viewer.
        QCOMPARE(fixture->viewer.shown.size(), 1);
        QCOMPARE(Totals(Shown(0)), totals);
    }

    // A whole receipt, written to a port path: every byte, CR LF line ends,
    // Windows-1252 text; the bill marked and the request deleted.
    void receiptWrittenToPort()
    {
        QTemporaryDir folder;
        NewFixture(nullptr); // a cycle of its own, its timer and status fresh
        RelayFixture &relay = *fixture;
        relay.settings.destinations[0] = QStringLiteral("Informar Porta");
        fixture->settings.portPaths[0] = folder.filePath(QStringLiteral("lpt1"));
        QStringList setup(12);
        setup[0] = QStringLiteral("Taxa de Servico 10%");
        setup[1] = QStringLiteral("10");
        setup[2] = QStringLiteral("0");
        setup[10] = QStringLiteral("  Obrigado pela preferencia");
        setup[11] = QStringLiteral("   ");
        WriteLineFile(fixture->root.Bares(QStringLiteral("setup.INI")), setup);
        // The first line of fonte.INI sets the buffer's font size, checked later as 9. Without the
        // file, withoutSetupFiles expects 7.
        WriteLineFile(fixture->root.Bares(QStringLiteral("fonte.INI")), {QStringLiteral("9")});
        OpenBill(QStringLiteral("12"));
        Item(QStringLiteral("12"), QStringLiteral("1023"), QStringLiteral("PIZZA CALABRESA"), 35, 1);
        Item(QStringLiteral("12"), QStringLiteral("9"), QStringLiteral("COCA-COLA LATA"), 6, 2);
        Item(QStringLiteral("12"), QStringLiteral("55"), QStringLiteral("PÃO DE QUEIJO"), 4.5, 3);
        // A second row with the same code and price is merged into the first: 1 + 0,5 = 1,5 × 35 =
        // 52,50.
        Item(QStringLiteral("12"), QStringLiteral("1023"), QStringLiteral("PIZZA CALABRESA"), 35, 0.5);
        Item(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("AGUA MINERAL"), 3.5, 1);
        Request(57, QStringLiteral("12"), QStringLiteral("4"));

        RunPhase();

        // Items 3,50 + 52,50 + 13,50 + 12,00 = 81,50. Adding 10% service of 8,15 gives 89,65, and
        // 89,65 / 4 = 22,4125, printed as 22,41.
        QStringList expected{
            "    SIMPLES CONFERENCIA DA CONTA",
            "        RELATORIO GERENCIAL",
            "******* Documento nao fiscal ********",
            "           Seja Bem Vindo",
            "           CANTINA BELLA",
            "-------------------------------------",
            "Com/Mesa: 12",
            "Garcon....:JOAO",
            "Abertura  :19:45:00",
            "Fechamento:10/12/2025   14:03:22",
            "=====================================",
            "DESCRICAO          QTD  VALOR  TOTAL",
            "=====================================",
            "AGUA MINERAL        1   3,50    3,50",
            "PIZZA CALABRESA   1,5  35,00   52,50",
            "PÃO DE QUEIJO       3   4,50   13,50",
            "COCA-COLA LATA      2   6,00   12,00",
            "=====================================",
            "Total                          81,50",
            "Taxa de Servico 10%             8,15",
            "                       -------------",
            "Total                          89,65",
            "",
            "",
            "Desp p/Pessoas [4]             22,41",
            "-------------------------------------",
            "  Obrigado pela preferencia",
            "-------------------------------------",
        };
        // The receipt ends with eight empty lines after the last rule.
        expected << QStringList(8);
        QFile port(fixture->settings.portPaths[0]);
        QVERIFY(port.open(QIODevice::ReadOnly));
        const QByteArray bytes = port.readAll();
        // Splitting on CR LF leaves one empty piece after the final line end, hence the extra
        // QString().
        QCOMPARE(DecodeAnsi(bytes).split(QStringLiteral("\r\n")), expected + QStringList{QString()});
        // Byte for byte, the file must equal the encoded text, with every line ended by CR LF,
        // including the last.
        QCOMPARE(bytes, EncodeAnsi(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        QCOMPARE(fixture->buffer.fontSize, 9);
        // Status '1' marks the bill as in conference, and the handheld request row is gone.
        QCOMPARE(MainRows(QStringLiteral("select status from cabmesa")), QStringList{"1"});
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
    }

    // The statements of one request, on each database in order; the table
    // number is quoted, the request found by what it is, whatever its id.
    void statementsOfOneRequest()
    {
        // The quote in "d'12" must reach the SQL doubled, as 'd''12', in every statement.
        OpenBill(QStringLiteral("d'12"));
        Item(QStringLiteral("d'12"), QStringLiteral("1"), QStringLiteral("CAFE"), 4, 1);
        Request(57, QStringLiteral("d'12"), QStringLiteral("2"));
        QStringList main, handheld;
        // The observers record every statement each database runs. They are cleared before main
        // and handheld go out of scope, because the lambdas hold references to them.
        fixture->datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        fixture->datasets.LogonP.SetStatementObserver([&](const QString &sql) { handheld << sql; });
        RunPhase();
        fixture->datasets.Logon.SetStatementObserver({});
        fixture->datasets.LogonP.SetStatementObserver({});

        QCOMPARE(main.mid(0, 4),
                 (QStringList{"select * from Cabmesa where mesa = 'd''12'", "select * from mesa where mesa = 'd''12'",
                              "select * from vendedor where codigo = '3'",
                              "Update CabMesa set STATUS = '1' where mesa = 'd''12'"}));
        // Then the receipt is queued in the same transaction, and sent from the queue.
        QVERIFY2(main.value(4).startsWith("insert into FILA_IMPRESSAO "), qPrintable(main.join('\n')));
        // The row key literal differs from run to run, so each 16-digit key is replaced before
        // comparing. The delete targets the exact row the select returned.
        handheld.replaceInStrings(QRegularExpression(QStringLiteral("x'[0-9a-f]{16}'")), QStringLiteral("x'KEY'"));
        QCOMPARE(handheld, (QStringList{"select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where COZINHA = '7'",
                                        "delete from mesa where rdb$db_key = x'KEY'"}));
        QCOMPARE(Shown(0)[7], QStringLiteral("Garcon....:JOAO"));
    }

    void withoutSetupFiles()
    {
        OpenBill(QStringLiteral("12"), 0, 0);
        HundredOfItems(QStringLiteral("12"));
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        RunPhase();

        const QStringList receipt = Shown(0);
        QCOMPARE(Totals(receipt), (QStringList{"Total=100,00", "-------------", "Total=100,00", "", ""}));
        QCOMPARE(receipt.mid(receipt.indexOf(kDashes, 6)), QStringList({kDashes, kDashes}) + QStringList(8));
        QCOMPARE(fixture->viewer.shown[0].fontSize, 7);
    }

    void billHeader_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("totals");

        const QStringList plain{"Total=100,00", "-------------", "Total=100,00", "", ""};
        // Waiter code 99 has no vendedor row, so the name is left empty while the opening time
        // still prints.
        QTest::addRow("unknown waiter") << "insert into cabmesa (mesa, vendedor, hora) values ('12', '99', '08:05:09')"
                                        << QStringList{"Garcon....:", "Abertura  :08:05:09"} << plain;
        // No waiter and no time leave both fields empty. The delivery of 2 and paid 10 still
        // print; with zero persons there is no split.
        QTest::addRow("no waiter, no time")
            << "insert into cabmesa (mesa, delivery, valor) values ('12', '2', '10')"
            << QStringList{"Garcon....:", "Abertura  :"} << QStringList{"Total=100,00",
                                                                        "Tx de Entrega=2,00",
                                                                        "-------------",
                                                                        "Total=102,00",
                                                                        "",
                                                                        "",
                                                                        "Antecipacao/Outros (-)=10,00"};
    }

    // Whatever the open bill's header lacks, the receipt is sent and the request deleted.
    void billHeader()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, totals);

        Main(header);
        HundredOfItems(QStringLiteral("12"));
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        RunPhase();

        QCOMPARE(Shown(0).mid(7, 2), lines);
        QCOMPARE(Totals(Shown(0)), totals);
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
    }

    // A table with no open bill: the request is served in its cycle like any
    // other, its receipt without waiter, opening time or fees, nothing set in
    // conference, and logged once. (Left waiting, it printed and set the bill
    // in conference whenever new guests opened the table, hours later.)
    void noOpenBillPrintedAndDeleted()
    {
        // Only table 15 has an open bill; the request for 12 has none.
        OpenBill(QStringLiteral("15"));
        Request(57, QStringLiteral("12"), QStringLiteral("2"));
        Request(58, QStringLiteral("15"), QStringLiteral("0"));
        const LogLineCounter logged(QStringLiteral("pedido de conta da mesa 12 sem conta aberta"));
        RunPhase();
        // The second run must neither print again nor log again, which is why both the shown count
        // and the log count are checked after two runs.
        RunPhase();

        QCOMPARE(fixture->viewer.shown.size(), 2);
        const QStringList receipt = Shown(0);
        QCOMPARE(receipt.mid(6, 3), (QStringList{"Com/Mesa: 12", "Garcon....:", "Abertura  :"}));
        QCOMPARE(Totals(receipt),
                 (QStringList{"Total=0,00", "-------------", "Total=0,00", "", "", "Desp p/Pessoas [2]=0,00"}));
        QCOMPARE(Shown(1).value(6), QStringLiteral("Com/Mesa: 15"));
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
        // No cabmesa row is created for 12; only 15 is marked.
        QCOMPARE(MainRows(QStringLiteral("select mesa, status from cabmesa")), QStringList{"15|1"});
        QCOMPARE(logged.Count(), 1);
        // After settling at the fixture clock's time, nothing is left waiting in relay.stranded.
        fixture->relay.stranded.Settle(fixture->clock.Now());
        QVERIFY(fixture->relay.stranded.Orders().empty());
    }

    void billWithoutItems()
    {
        OpenBill(QStringLiteral("12"), 5);
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        RunPhase();

        const QStringList receipt = Shown(0);
        // An empty item list leaves the closing '=' rule directly under the header and the opening
        // rule.
        QCOMPARE(receipt.mid(11, 3), (QStringList{"DESCRICAO          QTD  VALOR  TOTAL", kEquals, kEquals}));
        QCOMPARE(Totals(receipt),
                 (QStringList{"Total=0,00", "Tx de Entrega=5,00", "-------------", "Total=5,00", "", ""}));
    }

    // One receipt per request in query order; only the requests are deleted.
    void twoRequestsInOneCycle()
    {
        OpenBill(QStringLiteral("12"));
        OpenBill(QStringLiteral("15"));
        Item(QStringLiteral("15"), QStringLiteral("1"), QStringLiteral("CAFE"), 4, 1);
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        Request(58, QStringLiteral("15"), QStringLiteral("0"));
        // Row 59 has cozinha '9', so it is not a bill request and must survive the phase.
        Handheld(
            QStringLiteral("insert into mesa (id, mesa, cozinha, imp, vend) values ('59', '000012', '9', '1', '3')"));
        RunPhase();

        QCOMPARE(fixture->viewer.shown.size(), 2);
        QCOMPARE(Shown(0)[6], QStringLiteral("Com/Mesa: 12"));
        QCOMPARE(Shown(1)[6], QStringLiteral("Com/Mesa: 15"));
        QCOMPARE(Totals(Shown(1)).first(), QStringLiteral("Total=4,00"));
        QCOMPARE(MainRows(QStringLiteral("select mesa, status from cabmesa order by mesa")),
                 (QStringList{"12|1", "15|1"}));
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{"59"});
    }

    void notPrintedStillMarkedAndDeleted()
    {
        // The surrounding blanks do not stop the value from being taken as "do not print". The
        // bill is still marked and the request deleted.
        fixture->settings.destinations[0] = QStringLiteral(" Nao Imprimir ");
        OpenBill(QStringLiteral("12"));
        Request(57, QStringLiteral("12"), QStringLiteral("2"));
        RunPhase();

        QVERIFY(fixture->viewer.shown.isEmpty());
        QVERIFY(fixture->printers.jobs.isEmpty());
        QCOMPARE(MainRows(QStringLiteral("select status from cabmesa")), QStringList{"1"});
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
    }

    void printedOnCupsQueue()
    {
        // Receipts go to a real CUPS queue through QtPrintSystem instead of being recorded.
        CupsQueue queue(QStringLiteral("VANTRO_BILL_RECEIPT"));
        QVERIFY(queue.Created());
        QtPrintSystem cups;
        NewFixture(&cups);
        // Rebuilds the recording fixture when the slot ends, even when a QVERIFY returns early, so
        // later slots do not print to CUPS.
        const auto recordingAgain = qScopeGuard([this] { NewFixture(nullptr); });
        fixture->settings.destinations[0] = queue.Name();
        OpenBill(QStringLiteral("12"), 5);
        HundredOfItems(QStringLiteral("12"));
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        RunPhase();

        const QString text = queue.WaitForText();
        // Each expected line appears in the queue's text, as WaitForText returns it, with single
        // spaces between fields.
        for (const char *line : {"SIMPLES CONFERENCIA DA CONTA\n", "Com/Mesa: 12\n", "PIZZA CALABRESA 2 35,00 70,00\n",
                                 "Tx de Entrega 5,00\n", "Total 105,00\n"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
    }

    // A receipt that cannot be sent stays queued, the cycle and the other
    // requests go on; once the port is corrected it comes out, marked as a
    // reprint since it may have come out before.
    void unsentReceiptStaysQueued()
    {
        QTemporaryDir folder;
        NewFixture(nullptr); // a cycle of its own, its timer and status fresh
        RelayFixture &relay = *fixture;
        // A fresh fixture has no port path, so "Informar Porta" cannot send and the first receipt
        // fails with an invalid port error.
        relay.settings.destinations[0] = QStringLiteral("Informar Porta");
        OpenBill(QStringLiteral("12"));
        OpenBill(QStringLiteral("15"));
        Request(57, QStringLiteral("12"), QStringLiteral("0"));
        Request(58, QStringLiteral("15"), QStringLiteral("0"));
        // The bill phase runs inside the poll cycle, so its failure is seen from the cycle's
        // status and timer.
        relay.cycle.SetBillPhase([&] { RunBillPhase(relay.context, options); });
        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        // No error reached the status and the timer started again once: the cycle went on despite
        // the unsent receipt.
        QCOMPARE(relay.timer.starts, 1);
        QCOMPARE(HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
        QCOMPARE(MainRows(QStringLiteral("select mesa, status from cabmesa order by mesa")),
                 (QStringList{"12|1", "15|1"}));
        const QStringList waiting = MainRows(
            QStringLiteral("select mesa, estado, erro from fila_impressao order by id"));
        QCOMPARE(waiting.size(), 2);
        QVERIFY2(waiting[0].startsWith(QStringLiteral("12|FILA|Porta de impressão inválida")), qPrintable(waiting[0]));
        // The first queued receipt keeps its error, and the second stays queued with no error of
        // its own.
        QCOMPARE(waiting[1], QStringLiteral("15|FILA|")); // waits behind the first, not tried

        relay.settings.portPaths[0] = folder.filePath(QStringLiteral("lpt1")); // handed over with the next cycle
        relay.cycle.Run();
        // After the next cycle, the queue holds a single row, table 15 marked IMPRESSO.
        QCOMPARE(MainRows(QStringLiteral("select mesa, estado from fila_impressao")), QStringList{"15|IMPRESSO"});
        const QStringList printed = DecodeAnsi(ReadBytes(relay.settings.portPaths[0])).split(QStringLiteral("\r\n"));
        // The first line in the port file is the plain heading of the receipt for table 15.
        QCOMPARE(printed.value(0),
                 QStringLiteral("    SIMPLES CONFERENCIA DA CONTA")); // the second, never tried before
    }

    void establishmentName()
    {
        Datasets &data = fixture->datasets;
        // An empty empresa table yields an empty name.
        QCOMPARE(ReadEstablishmentName(data), QString());
        // The dataset is closed after each read so that the next read opens it afresh and sees the
        // change.
        data.Empresa.Close();
        Main(QStringLiteral("insert into empresa (nome, scc5) values ('CANTINA BELLA ', '2048')"));
        // The name comes back untrimmed, trailing blank included.
        QCOMPARE(ReadEstablishmentName(data), QStringLiteral("CANTINA BELLA "));
        data.Empresa.Close();
        Main(QStringLiteral("alter table empresa drop nome"));
        // A missing nome column yields an empty name rather than a failure.
        QCOMPARE(ReadEstablishmentName(data), QString());
        data.Empresa.Close();
    }

    void centredName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("spaces");
        // The padding is 18 minus half the trimmed length, rounded up. Empty gives 18, 10
        // characters give 18 − 5 = 13, 11 give 18 − 6 = 12, "CANTINA" (7) gives 18 − 4 = 14, and
        // 40 characters would go negative, so 0.
        QTest::addRow("empty") << "" << 18;
        QTest::addRow("10 characters") << "ABCDEFGHIJ" << 13;
        QTest::addRow("11 characters, half rounded up") << "ABCDEFGHIJK" << 12;
        QTest::addRow("blanks around not counted") << "  CANTINA  " << 14;
        QTest::addRow("too long for the paper") << QString(40, QLatin1Char('X')) << 0;
    }

    void centredName()
    {
        QFETCH(QString, name);
        QFETCH(int, spaces);
        BillReceipt receipt;
        receipt.establishmentName = name;
        PrintBuffer out;
        WriteBillReceipt(receipt, {}, out);
        QCOMPARE(out.lines[4], QString(spaces, QLatin1Char(' ')) + name);
    }
};

// The application object is created before the slots run.
QTEST_MAIN(TestBillPhase)
#include "test_bill_phase.moc"
