// Poll cycles against real main and handheld databases: tickets, grouping,
// monitor rows, copies into the main database, set-aside orders and what an
// error leaves.
#include "config/regional.h"
#include "config/text.h"
#include "db/sql_text.h"
#include "testkit/reference_walk.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

// Every cycle reads its pending work first: kitchen items and bill requests.
const QString PendingQuery = QStringLiteral(
    "select mesa, vend, imp, cozinha, nomep, rdb$db_key as RELAY_KEY from mesa where COZINHA in ('9', '7')");
const QString LimboQuery = QStringLiteral(
    "select RDB$TRANSACTION_ID, RDB$TRANSACTION_DESCRIPTION from RDB$TRANSACTIONS "
    "where RDB$TRANSACTION_STATE = 1");

const QString Separator = QStringLiteral("- - - - - - - - - - - - - - - - - - -");

QByteArray PortText(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

QStringList Header(const QString &order, const QString &table, const QString &waiter)
{
    return {"PEDIDO       :" + order, "COMANDA/MESA.:" + table, "Garcom :" + waiter, "10/12/2025 - 14:03:22",
            QString(28, QLatin1Char('='))};
}

// Items "ITEM n" with code "Xn", quantity 1, no note or complement.
QStringList ItemBlocks(int first, int last)
{
    QStringList lines;
    for (int n = first; n <= last; ++n)
        lines << QString() << QStringLiteral("ITEM %1").arg(n) << QStringLiteral("QTD: 1     COD:X%1").arg(n)
              << Separator << QString();
    return lines;
}

} // namespace

class TestPollCycle : public QObject {
    Q_OBJECT

    QTemporaryDir ports;

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void ticketOnPort()
    {
        RelayFixture relay;
        const QString port = ports.filePath(QStringLiteral("ticket"));
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.settings.feedLines = QStringLiteral("2");
        WriteBytes(relay.root.Bares(QStringLiteral("pedido.INI")), "41\r\n");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("BALCAO"));
        relay.Item({7, "000012", 1, 1, "Refrigerante lata", "15", "1", "4.5"});
        relay.Handheld("insert into complemento (idmesa, complemento) values ('7', 'Gelo e limao')");

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.timer.calls, (QStringList{"Stop", "Start"}));
        QCOMPARE(ReadBytes(port), PortText(Header("41", "000012", "BALCAO")
                                           + QStringList{"", "REFRIGERANTE LATA", "QTD: 1     COD:15",
                                                         "   Gelo e limao", Separator, "", ".", ".", "."}));
        QCOMPARE(ReadBytes(relay.root.Bares(QStringLiteral("pedido.INI"))), QByteArray("42\r\n"));
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        QCOMPARE(relay.MainRows("select id, idmesa, codigo, mesa, impressora, nomep, vend from mesa"),
                 QStringList{"1|1|15|000012|1|Refrigerante lata|1"});
    }

    // Tables open in the back office, waiters and slots decide which items are
    // relayed, on how many tickets and in which order.
    void grouping()
    {
        RelayFixture relay;
        for (const char *mesa : {"12", "A12", "1234567"})
            relay.OpenTable(QString::fromLatin1(mesa));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Waiter(2, QStringLiteral("BETO"));
        relay.Item({1, "000012", 2, 1, "Suco"});
        relay.Item({2, "000012", 1, 1, "Agua"});
        relay.Item({3, "A12", 1, 2, "Pastel"});
        relay.Item({4, "A12", 1, 1, "Cafe"});
        relay.Item({5, "1234567", 1, 0, "Balcao"});
        relay.Item({6, "000099", 1, 1, "Mesa fechada"});
        relay.Item({7, "000012", 9, 1, "Garcom sem cadastro"});
        relay.Item({8, "000012", 1, 6, "Slot seis"});

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.ShownHeaders(), (QStringList{"PEDIDO       :1|COMANDA/MESA.:000012|Garcom :ANA",
                                                    "PEDIDO       :2|COMANDA/MESA.:000012|Garcom :BETO",
                                                    "PEDIDO       :3|COMANDA/MESA.:A12|Garcom :ANA",
                                                    "PEDIDO       :4|COMANDA/MESA.:A12|Garcom :ANA"}));
        QCOMPARE(relay.viewer.shown[2].lines[6], QStringLiteral("CAFE"));
        QCOMPARE(relay.MainRows("select nomep, mesa, impressora, vend from mesa order by id"),
                 (QStringList{"Agua|000012|1|1", "Suco|000012|1|2", "Cafe|A12|1|1", "Pastel|A12|2|1",
                              "Balcao|1234567|0|1"}));
        QCOMPARE(ReadBytes(relay.root.Bares(QStringLiteral("pedido.INI"))), QByteArray("6\r\n"));
        QCOMPARE(relay.MainRows("select count(*) from cozinha2"), QStringList{"0"});

        const QStringList pending{"6|000099", "7|000012", "8|000012"};
        QCOMPARE(relay.HandheldRows("select id, mesa from mesa order by id"), pending);
        relay.cycle.Run();
        QCOMPARE(relay.HandheldRows("select id, mesa from mesa order by id"), pending);
        QCOMPARE(relay.viewer.shown.size(), 4);
    }

    // A group's items are written ten a statement: twelve cross that.
    void monitorRows_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("kitchen1");
        QTest::addColumn<QString>("kitchen2");
        QTest::addColumn<int>("rowsPerItem");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("items");
        QTest::addRow("slot 1 to the monitor") << 1 << "Monitor Cozinha"
                                               << "Visualizar" << 1 << 0 << 3;
        QTest::addRow("slot 5, second to the monitor") << 5 << "Visualizar"
                                                       << "Monitor Cozinha" << 1 << 1 << 3;
        QTest::addRow("slot 5, both to the monitor") << 5 << " Monitor Cozinha"
                                                     << "Monitor Cozinha " << 2 << 0 << 3;
        QTest::addRow("slot 5, both to the monitor, twelve items") << 5 << "Monitor Cozinha"
                                                                   << "Monitor Cozinha" << 2 << 0 << 12;
        QTest::addRow("slot 2, first kitchen's monitor unused") << 2 << "Monitor Cozinha"
                                                                << "Visualizar" << 0 << 1 << 3;
        QTest::addRow("slot 0 never") << 0 << "Monitor Cozinha"
                                      << "Monitor Cozinha" << 0 << 0 << 3;
    }
    void monitorRows()
    {
        QFETCH(int, slot);
        QFETCH(QString, kitchen1);
        QFETCH(QString, kitchen2);
        QFETCH(int, rowsPerItem);
        QFETCH(int, shown);
        QFETCH(int, items);
        RelayFixture relay;
        relay.settings.destinations[1] = kitchen1;
        relay.settings.destinations[2] = kitchen2;
        relay.Main("set generator MESA to 40");
        relay.OpenTable(QStringLiteral("3"));
        relay.Waiter(5, QStringLiteral("CIDA"));
        for (int id = 1; id <= items; ++id)
            relay.Item({id, "000003", 5, slot, QStringLiteral("Prato %1").arg(id)});

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.viewer.shown.size(), shown);
        QStringList copies, expected;
        for (int id = 1; id <= items; ++id) {
            copies << QStringLiteral("%1|%1|Prato %2").arg(40 + id).arg(id);
            expected << QStringList(rowsPerItem, QStringLiteral("%1|Prato %2").arg(40 + id).arg(id));
        }
        QCOMPARE(relay.MainRows("select id, idmesa, nomep from mesa order by id"), copies);
        QCOMPARE(relay.MainRows("select idmesa, produto from cozinha2 order by id"), expected);
    }

    // The statements of one relayed item, on each database in order, as the
    // back office and the web application expect their spelling.
    void statementsOfOneItem()
    {
        RelayFixture relay;
        relay.cycle.SetKitchenWalk(WalkTicketGroups);
        relay.settings.destinations[1] = QStringLiteral("Monitor Cozinha");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({7, "000012", 1, 1, "Suco d'uva", "15", "2", "4.5", "Sem gelo"});
        QStringList main, handheld;
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        relay.datasets.LogonP.SetStatementObserver([&](const QString &sql) { handheld << sql; });

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        // The first cycle looks for limbo transactions and for print jobs a
        // previous run left before anything else.
        QCOMPARE(main.takeFirst(), LimboQuery);
        QCOMPARE(handheld.takeFirst(), LimboQuery);
        // Then it looks for the program's own objects, all there already.
        QVERIFY(main.takeFirst().endsWith("RDB$FIELD_NAME = 'IMPRESSORA'"));
        QVERIFY(main.takeFirst().endsWith("rdb$relation_name = 'FILA_IMPRESSAO'"));
        QVERIFY(main.takeFirst().contains("from RDB$CHECK_CONSTRAINTS"));
        QVERIFY(main.takeFirst().endsWith("RDB$GENERATOR_NAME = 'MONITOR_CARTAO_ID'"));
        QVERIFY(main.takeFirst().endsWith("rdb$relation_name = 'MONITOR_CARTAO'"));
        QVERIFY(main.takeFirst().endsWith("rdb$relation_name = 'MONITOR_ITEM'"));
        QVERIFY(main.takeFirst().startsWith("select RDB$INDEX_NAME from RDB$INDICES"));
        QVERIFY(main.takeFirst().contains("from RDB$CHECK_CONSTRAINTS"));
        QVERIFY(handheld.takeFirst().endsWith("RDB$TRIGGER_NAME = 'VANTRO_PEDIDO'"));
        QVERIFY2(main.takeFirst().contains(" from FILA_IMPRESSAO where ORIGEM = "), qPrintable(main.join('\n')));
        QCOMPARE(main.takeAt(2), QStringLiteral("SAVEPOINT RELAY_GROUP")); // the group's changes begin
        const auto widths = std::find_if(main.begin(), main.end(), [](const QString &sql) {
            return sql.contains("RDB$CHARACTER_LENGTH"); // the name columns' widths, read once per attach
        });
        QVERIFY2(widths != main.end(), qPrintable(main.join('\n')));
        main.erase(widths);
        // Last, the kitchen display's card of the group: its id, the card, its item.
        QVERIFY2(main.size() == 7, qPrintable(main.join('\n')));
        QCOMPARE(main.takeAt(4),
                 QStringLiteral("SELECT GEN_ID(MONITOR_CARTAO_ID, cast(1 as bigint)) AS teste FROM rdb$database "));
        QVERIFY(main.takeAt(4).startsWith("insert into MONITOR_CARTAO "));
        QVERIFY(main.takeAt(4).startsWith("insert into MONITOR_ITEM "));
        QCOMPARE(main,
                 (QStringList{
                     "select * from CabMesa ",
                     "select * from vendedor ",
                     "SELECT GEN_ID(MESA, cast(1 as bigint)) AS teste FROM GeraID ",
                     // The group's monitor rows and copies, a few items per
                     // statement, each value typed as its column.
                     "execute block (V0 type of column COZINHA2.IDMESA = '1', "
                     "V1 type of column COZINHA2.HORA = '10/12/2025 14:03:22', "
                     "V2 type of column COZINHA2.MESA = '000012', V3 type of column COZINHA2.GARCOM = '1', "
                     "V4 type of column COZINHA2.CAIXA = '0', V5 type of column COZINHA2.PRODUTO = 'Suco d''uva', "
                     "V6 type of column COZINHA2.QUANT = '2.000', V7 type of column COZINHA2.COMPL = 'Sem gelo', "
                     "V8 type of column MESA.ID = '1', V9 type of column MESA.IDMESA = '1', "
                     "V10 type of column MESA.CODIGO = '15', V11 type of column MESA.VALOR = '4.500', "
                     "V12 type of column MESA.QUANT = '2.000', V13 type of column MESA.MESA = '000012', "
                     "V14 type of column MESA.TEXTO = 'Sem gelo', V15 type of column MESA.IMPRESSORA = '1', "
                     "V16 type of column MESA.NOMEP = 'Suco d''uva', V17 type of column MESA.VEND = '1') as begin "
                     "Insert Into cozinha2 (id,idmesa,hora,mesa,garcom,caixa,produto,quant,compl) "
                     "values(GEN_ID(COZINHA2,1),:V0,:V1,:V2,:V3,:V4,:V5,:V6,:V7); "
                     "insert into mesa (id,idmesa,codigo,valor,quant,mesa,texto,impressora,nomep,vend) "
                     "values (:V8,:V9,:V10,:V11,:V12,:V13,:V14,:V15,:V16,:V17); end",
                 }));
        QStringList expected{PendingQuery};
        for (int slot = 0; slot <= 5; ++slot) {
            expected
                << QStringLiteral(
                       "select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where mesa = cast('000012' as "
                       "varchar(1000)) and "
                       "imp = '%1' and COZINHA = '9' and vend = cast('1' as varchar(1000)) order by imp,mesa with lock")
                       .arg(slot);
            if (slot == 1)
                expected << "SAVEPOINT RELAY_GROUP"
                         << "select 0 as ITEM, complemento from complemento where idmesa = '7'"
                         << "execute block (K0 varchar(64) character set octets = x'KEY') as begin "
                            "update  mesa set mesa = 'EXCLUIR' where rdb$db_key = :K0; end";
        }
        expected << "delete from  mesa  where mesa = 'EXCLUIR'";
        handheld.replaceInStrings(QRegularExpression(QStringLiteral("x'[0-9a-f]{16}'")), QStringLiteral("x'KEY'"));
        QCOMPARE(handheld, expected);
    }

    // A ticket group reads its items' complements, draws their new ids and
    // marks its rows in one statement each; the kitchen's statements are
    // prepared once per attachment and afresh on a new one.
    void groupStatementsPreparedOnce()
    {
        RelayFixture relay;
        relay.Main("set generator MESA to 40");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        int next = 1;
        const auto order = [&] { // three items, complements on the first and the last
            const int first = next;
            for (; next < first + 3; ++next)
                relay.Item({next, "000012", 1, 1, QStringLiteral("Prato %1").arg(next)});
            for (const auto &[item, text] :
                 {std::pair{first, "Sem sal"}, {first + 2, "Bem passado"}, {first + 2, "Sem molho"}})
                relay.Handheld(QStringLiteral("insert into complemento (idmesa, complemento) values (%1, '%2')")
                                   .arg(item)
                                   .arg(QLatin1String(text)));
        };
        QStringList main, handheld;
        order();
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        relay.datasets.LogonP.SetStatementObserver([&](const QString &sql) { handheld << sql; });

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(handheld.filter("from complemento").size(), 1);
        QCOMPARE(main.filter("GEN_ID(MESA").size(), 1);
        QCOMPARE(relay.MainRows("select id, idmesa, nomep from mesa order by id"),
                 (QStringList{"41|41|Prato 1", "42|42|Prato 2", "43|43|Prato 3"}));
        const auto body = [](int first) {
            QStringList lines;
            for (int item = first; item < first + 3; ++item) {
                lines << "" << QStringLiteral("PRATO %1").arg(item) << "QTD: 1     COD:1";
                if (item == first)
                    lines << "   Sem sal";
                if (item == first + 2)
                    lines << "   Bem passado"
                          << "   Sem molho";
                lines << Separator << "";
            }
            return lines << "."; // the feed line
        };
        QCOMPARE(relay.viewer.shown[0].lines.mid(5), body(1));

        for (const bool newAttachment : {false, true}) {
            if (newAttachment)
                relay.datasets.LogonP.Reconnect();
            order();
            handheld.clear();
            const long long before = relay.datasets.LogonP.PrepareCount();
            relay.cycle.Run();
            QCOMPARE(relay.status.errors, QStringList{});
            // The pending work, the group query, its savepoint, the
            // complements, the marks and the delete: on a new attachment
            // each is prepared once more.
            QCOMPARE(handheld.size(), 6);
            QCOMPARE(relay.datasets.LogonP.PrepareCount() - before, newAttachment ? 6 : 0);
        }
        QCOMPARE(relay.MainRows("select first 3 skip 6 id, nomep from mesa order by id"),
                 (QStringList{"47|Prato 7", "48|Prato 8", "49|Prato 9"}));
        QCOMPARE(relay.viewer.shown[2].lines.mid(5), body(7));
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
    }

    // Comma locale, apostrophes and accents: the statements hold, the text
    // arrives byte for byte, notes are cut and made plain where the monitor
    // and the ticket want them.
    void itemValues()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Monitor Cozinha");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("Zé d'Ávila"));
        const QString name = QStringLiteral("Pão d'água ÇÃO");
        const QString note = QStringLiteral("Sem cebola, d'água e açúcar; bem passad"); // the column's 39
        QCOMPARE(note.size(), 39);
        relay.Item({1, "000012", 1, 5, name, "7", "2", "12.5", note});

        QStringList main;
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QVERIFY2(main.filter("MESA.VALOR = '12.500'").size() == 1 && main.filter("MESA.QUANT = '2.000'").size() == 1,
                 qPrintable(main.join('\n')));
        const QStringList copy{name, "14", note.left(36), "36", "12.50", "2.000"};
        QCOMPARE(relay.MainRows("select nomep, octet_length(nomep) n, texto, octet_length(texto) t,"
                                " cast(valor as varchar(20)) v, cast(quant as varchar(20)) q from mesa"),
                 QStringList{copy.join('|')});
        const QStringList monitor{name, "14", PlainText(note.left(28)), "2.000", "10/12/2025 14:03:22", "000012",
                                  "1",  "0"};
        QCOMPARE(relay.MainRows(
                     "select produto, octet_length(produto) n, compl, cast(quant as varchar(20)) q, hora, mesa,"
                     " garcom, caixa from cozinha2"),
                 QStringList{monitor.join('|')});
        QCOMPARE(relay.viewer.shown.size(), 1);
        QCOMPARE(relay.viewer.shown[0].lines.mid(2, 1), QStringList{"Garcom :Zé d'Ávila"});
        QCOMPARE(relay.viewer.shown[0].lines.mid(6, 4),
                 (QStringList{"PÃO D'ÁGUA ÇÃO", "QTD: 2     COD:7", "Sem cebola, d.agua e acucar; bem p", "assad"}));
    }

    // A group that fails on its own data is rolled back whole and set
    // aside: nothing of it is copied, marked or printed, the cycle's other
    // orders flow and polling goes on. Retried, it is relayed exactly once.
    void badGroupIsSetAside_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addRow("first item") << 1;
        QTest::addRow("third item") << 3;
    }
    void badGroupIsSetAside()
    {
        QFETCH(int, failing);
        RelayFixture relay;
        const QString port = ports.filePath(QStringLiteral("set-aside-%1").arg(failing));
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.settings.feedLines = QStringLiteral("-1");
        relay.OpenTable(QStringLiteral("12"));
        relay.OpenTable(QStringLiteral("15"));
        relay.Waiter(1, QStringLiteral("ANA"));
        for (int n = 1; n <= 4; ++n)
            relay.Item({n, "000012", 1, 1, QStringLiteral("Item %1").arg(n), QStringLiteral("X%1").arg(n)});
        relay.Item({5, "000015", 1, 1, QStringLiteral("Item 5"), QStringLiteral("X5")});
        relay.Main(QStringLiteral("alter table mesa add constraint no_copy check (codigo <> 'X%1')").arg(failing));

        for (int cycle = 1; cycle <= 2; ++cycle) {
            relay.cycle.Run();
            QCOMPARE(relay.status.errors, QStringList{});
            QCOMPARE(relay.HandheldRows("select codigo, mesa from mesa order by id"),
                     (QStringList{"X1|000012", "X2|000012", "X3|000012", "X4|000012"}));
            QCOMPARE(relay.MainRows("select codigo from mesa"), QStringList{"X5"});
        }
        QCOMPARE(relay.timer.calls, (QStringList{"Stop", "Start", "Stop", "Start"}));
        // The set-aside group's order number is used up; the other group's ticket is out.
        QCOMPARE(ReadBytes(port), PortText(Header("2", "000015", "ANA") + ItemBlocks(5, 5)));
        const std::vector<SetAsideOrder> held = relay.relay.setAside.Orders();
        QCOMPARE(held.size(), size_t(1));
        QCOMPARE(held[0].itemNames, (QStringList{"Item 1", "Item 2", "Item 3", "Item 4"}));
        QVERIFY2(held[0].reason.contains("NO_COPY"), qPrintable(held[0].reason));

        relay.Main(QStringLiteral("alter table mesa drop constraint no_copy"));
        QVERIFY(relay.relay.setAside.Retry(0));
        relay.cycle.Run();
        QCOMPARE(ReadBytes(port), PortText(Header("3", "000012", "ANA") + ItemBlocks(1, 4)));
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        QCOMPARE(relay.MainRows("select codigo from mesa order by id"), (QStringList{"X5", "X1", "X2", "X3", "X4"}));
    }

    // A discarded order leaves the handheld database and never reaches the
    // kitchen or the bill; a row that took its place meanwhile stays.
    void discardSetAsideOrder()
    {
        RelayFixture relay;
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Bom", "B"});
        relay.Item({2, "000012", 1, 2, "Ruim", "R"});
        relay.Main(QStringLiteral("alter table mesa add constraint no_copy check (codigo <> 'R')"));
        relay.cycle.Run();
        QCOMPARE(relay.relay.setAside.Orders().size(), size_t(1));

        QVERIFY(relay.relay.setAside.Discard(0, relay.datasets.LogonP));

        QCOMPARE(relay.relay.setAside.Orders().size(), size_t(0));
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        QCOMPARE(relay.MainRows("select codigo from mesa"), QStringList{"B"});
    }

    // Any other error ends the cycle and rolls the group back, but never
    // polling: the window is told once per outage, and when the cause is
    // gone the next cycle relays everything, once.
    void failureRollsBackAndPollingGoesOn()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Monitor Cozinha");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        for (int n = 1; n <= 3; ++n)
            relay.Item({n, "000012", 1, 1, QStringLiteral("Item %1").arg(n), QStringLiteral("X%1").arg(n)});
        relay.Main(QStringLiteral("create exception boom 'falha simulada'"));
        relay.Main(QStringLiteral("create trigger no_third for mesa before insert as begin "
                                  "if (new.codigo = 'X3') then exception boom; end"));

        relay.cycle.Run();
        relay.cycle.Run();

        QCOMPARE(relay.timer.calls, (QStringList{"Stop", "Start", "Stop", "Start"}));
        QCOMPARE(relay.status.errors.size(), 2);
        QVERIFY2(relay.status.errors[0].contains("falha simulada"), qPrintable(relay.status.errors[0]));
        QCOMPARE(relay.status.alerts.size(), 1);
        QCOMPARE(relay.status.last.failedCycles, 2);
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.MainRows("select count(*) from cozinha2"), QStringList{"0"});
        QCOMPARE(relay.HandheldRows("select mesa from mesa"), (QStringList{"000012", "000012", "000012"}));

        relay.Main(QStringLiteral("drop trigger no_third"));
        relay.cycle.Run();
        QVERIFY(!relay.status.last.failing);
        QCOMPARE(relay.MainRows("select codigo from mesa order by id"), (QStringList{"X1", "X2", "X3"}));
        QCOMPARE(relay.MainRows("select count(*) from cozinha2"), QStringList{"3"});
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
    }

    // An open table named like the mark of relayed rows must not relay them again.
    void markedRowsAreNotRelayedTwice_data()
    {
        QTest::addColumn<bool>("referenceWalk");
        QTest::addRow("pending walk") << false;
        QTest::addRow("reference walk") << true;
    }
    void markedRowsAreNotRelayedTwice()
    {
        QFETCH(bool, referenceWalk);
        RelayFixture relay;
        if (referenceWalk)
            relay.cycle.SetKitchenWalk(WalkTicketGroups);
        relay.OpenTable(QStringLiteral("12"));
        relay.OpenTable(QStringLiteral("EXCLUIR "));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Suco"});

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.ShownHeaders(), QStringList{"PEDIDO       :1|COMANDA/MESA.:000012|Garcom :ANA"});
        QCOMPARE(relay.MainRows("select nomep, mesa from mesa"), QStringList{"Suco|000012"});
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
    }

    // No open tables: no group query, yet the marked rows are deleted and the
    // bill phase runs for the bill asked for; an error there ends the cycle
    // like any other.
    void cycleWithoutTables_data()
    {
        QTest::addColumn<bool>("billFails");
        QTest::addRow("bill phase succeeds") << false;
        QTest::addRow("bill phase fails") << true;
    }
    void cycleWithoutTables()
    {
        QFETCH(bool, billFails);
        RelayFixture relay;
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Pendente"});
        relay.Item({2, "EXCLUIR", 1, 1, "Marcado"});
        relay.Handheld(
            QStringLiteral("insert into mesa (id, mesa, cozinha) values (3, '000012', '7')")); // a bill asked for
        int billPhases = 0;
        relay.cycle.SetBillPhase([&] {
            ++billPhases;
            if (billFails)
                throw std::runtime_error("Falha na conferência");
        });
        const long long mainBefore = relay.datasets.Logon.StatementCount();
        const long long handheldBefore = relay.datasets.LogonP.StatementCount();

        relay.cycle.Run();

        QCOMPARE(billPhases, 1);
        // Each: the limbo look-up of the first cycle and the look-ups of the
        // program's own objects (eight on the main database, one on the
        // handheld); then the pending items, the open tables and waiters (an
        // item is pending) and the first cycle's delete; the main database
        // also the print jobs a previous run left.
        QCOMPARE(relay.datasets.Logon.StatementCount() - mainBefore, 11);
        QCOMPARE(relay.datasets.LogonP.StatementCount() - handheldBefore, 4);
        QCOMPARE(relay.HandheldRows("select id from mesa order by id"), (QStringList{"1", "3"}));
        QCOMPARE(relay.timer.calls, (QStringList{"Stop", "Start"}));
        QCOMPARE(relay.status.errors, billFails ? QStringList{"Falha na conferência"} : QStringList());
    }

    // A cycle after the first with nothing pending runs one statement, the
    // pending work, which finds no row, no bill phase, nothing on the main database,
    // however many tables are open and waiters work.
    void idleCycle_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("waiters");
        QTest::addRow("1 table, 1 waiter") << 1 << 1;
        QTest::addRow("200 tables, 50 waiters") << 200 << 50;
    }
    void idleCycle()
    {
        QFETCH(int, tables);
        QFETCH(int, waiters);
        RelayFixture relay;
        for (int table = 1; table <= tables; ++table)
            relay.OpenTable(QString::number(table));
        for (int waiter = 1; waiter <= waiters; ++waiter)
            relay.Waiter(waiter, QStringLiteral("GARCOM %1").arg(waiter));
        relay.Item({1, "000001", 1, 1, "Suco"});
        int billPhases = 0;
        relay.cycle.SetBillPhase([&] { ++billPhases; });
        relay.cycle.Run(); // relays the item and deletes its mark
        QStringList main, handheld;
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        relay.datasets.LogonP.SetStatementObserver([&](const QString &sql) { handheld << sql; });

        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(main, QStringList{});
        QCOMPARE(handheld, QStringList{PendingQuery});
        QCOMPARE(billPhases, 0);
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"1"});
    }

    // A start-up that ended before its upgrade (a back office without
    // `empresa`) left none of the program's own objects: the first cycle
    // makes them and relays. One that cannot be made is reported, the others
    // are made, and once the obstacle is gone the next cycle makes it too.
    void ownObjectsMadeWhenAttaching()
    {
        RelayFixture relay;
        relay.Main(QStringLiteral("drop table FILA_IMPRESSAO"));
        relay.Main(QStringLiteral("alter table MESA drop IMPRESSORA"));
        relay.Handheld(QStringLiteral("drop trigger VANTRO_PEDIDO"));
        relay.Main(QStringLiteral("create procedure FILA_IMPRESSAO returns (x integer) as begin x = 1; suspend; end"));
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Suco"});

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^sem tabela FILA_IMPRESSAO no banco principal, .*: ")));
        relay.cycle.Run();
        QCOMPARE(relay.relay.missingObjects.size(), qsizetype(1));
        QVERIFY2(relay.relay.missingObjects[0].startsWith(QStringLiteral("FILA_IMPRESSAO: ")),
                 qPrintable(relay.relay.missingObjects[0]));
        QVERIFY(relay.status.last.failing); // no ticket can be queued
        QCOMPARE(relay.HandheldRows(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = "
                                                   "'VANTRO_PEDIDO'")),
                 QStringList{"1"});

        relay.Main(QStringLiteral("drop procedure FILA_IMPRESSAO"));
        relay.cycle.Run();
        QCOMPARE(relay.relay.missingObjects, QStringList{});
        QVERIFY(!relay.status.last.failing);
        QCOMPARE(relay.viewer.shown.size(), 1);
        QCOMPARE(relay.MainRows(QStringLiteral("select mesa, impressora, nomep from mesa")),
                 QStringList{"000012|1|Suco"});
        QCOMPARE(relay.HandheldRows(QStringLiteral("select id from mesa")), QStringList{});
    }

    // Without the one row of GeraID the generator yields no id: the copies
    // would all get the same one, so the cycle fails and the items wait.
    void noRowToDrawIdsFrom()
    {
        RelayFixture relay;
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Suco"});
        relay.Item({2, "000012", 1, 1, "Agua"});
        relay.Main(QStringLiteral("delete from GeraID"));

        relay.cycle.Run();

        QCOMPARE(relay.status.errors.size(), 1);
        QVERIFY2(relay.status.errors[0].contains("GeraID"), qPrintable(relay.status.errors[0]));
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.HandheldRows("select mesa from mesa"), (QStringList{"000012", "000012"}));

        relay.Main(QStringLiteral("insert into GeraID (id) values (1)"));
        relay.cycle.Run();
        QVERIFY(!relay.status.last.failing);
        // The failed cycle's locks may leave the rows in another order.
        QCOMPARE(relay.MainRows("select nomep from mesa order by nomep"), (QStringList{"Agua", "Suco"}));
        QCOMPARE(relay.MainRows("select min(id), max(id) from mesa"), QStringList{"1|2"});
    }

    // Marked rows whose delete failed are deleted by the next cycle, though
    // it marks nothing itself.
    void failedDeleteIsRunAgain()
    {
        RelayFixture relay;
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Suco"});
        relay.Handheld(QStringLiteral("create exception boom 'falha simulada'"));
        relay.Handheld(QStringLiteral("create trigger no_delete for mesa before delete as begin exception boom; end"));

        relay.cycle.Run();
        QCOMPARE(relay.status.errors.size(), 1);
        QCOMPARE(relay.HandheldRows("select mesa from mesa"), QStringList{"EXCLUIR"});

        relay.Handheld(QStringLiteral("drop trigger no_delete"));
        relay.cycle.Run();
        QVERIFY(!relay.status.last.failing);
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        QCOMPARE(relay.MainRows("select nomep from mesa"), QStringList{"Suco"});
        QCOMPARE(relay.viewer.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPollCycle)
#include "test_poll_cycle.moc"
