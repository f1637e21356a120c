// Orders that cannot go out as things stand: which pending items no group can
// take, and a cycle that lists them, logs each once, leaves their rows alone
// and lets them go once their table opens. A bill request for a table with
// no open bill is not one of them: it is served in its cycle.
#include "config/regional.h"
#include "relay/bill_phase.h"
#include "relay/relay_log.h"
#include "testkit/relay_fixture.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

// QTest can only take columns and fetch values of registered types, so both optionals must be
// declared before the data table uses them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<vantro::StrandedReason>)

namespace {

// The relay's warnings, kept while it lives.
class RelayWarnings {
public:
    // The previous handler is kept only so that it can be put back on destruction; Record does not
    // pass messages on to it.
    RelayWarnings() { previous_ = qInstallMessageHandler(Record); }
    ~RelayWarnings() { qInstallMessageHandler(previous_); }
    // The list is static because a message handler is a plain function with no object. Nothing
    // clears it, so the counts below include every relay warning since the first RelayWarnings in
    // this run.
    static QStringList lines;

private:
    static void Record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only warnings in the relay's own category are kept; other messages and other types are
        // dropped.
        if (type == QtWarningMsg && QByteArrayView(context.category) == relayLog().categoryName())
            lines << text;
    }
    QtMessageHandler previous_;
};
QStringList RelayWarnings::lines;

// A null pointer stands for an SQL NULL column and becomes an empty optional.
std::optional<QString> Column(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestStrandedOrders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // Open tables 000012 and A12, waiters 1 and 2.
    void whyStranded_data()
    {
        QTest::addColumn<std::optional<QString>>("table");
        QTest::addColumn<std::optional<QString>>("waiter");
        QTest::addColumn<std::optional<QString>>("slot");
        QTest::addColumn<std::optional<StrandedReason>>("reason");
        // An empty optional means WhyStranded finds no reason, so the item can be relayed.
        const std::optional<StrandedReason> relayable;

        QTest::addRow("relayable") << Column("000012") << Column("1") << Column("5") << relayable;
        // "a12  " against the open "A12": letter case and trailing blanks do not count, and slot 0
        // is as valid as slot 5.
        QTest::addRow("key as the server compares it") << Column("a12  ") << Column("2") << Column("0") << relayable;
        QTest::addRow("table not open") << Column("000099") << Column("1") << Column("1")
                                        << std::optional(StrandedReason::NoOpenTable);
        // "12" does not match the open "000012": the key must already carry its zero padding.
        QTest::addRow("unpadded key of an open table")
            << Column("12") << Column("1") << Column("1") << std::optional(StrandedReason::NoOpenTable);
        QTest::addRow("no table") << Column(nullptr) << Column("1") << Column("1")
                                  << std::optional(StrandedReason::NoOpenTable);
        QTest::addRow("unknown waiter") << Column("000012") << Column("7") << Column("1")
                                        << std::optional(StrandedReason::UnknownWaiter);
        QTest::addRow("no waiter") << Column("000012") << Column(nullptr) << Column("1")
                                   << std::optional(StrandedReason::UnknownWaiter);
        QTest::addRow("slot 7") << Column("000012") << Column("1") << Column("7")
                                << std::optional(StrandedReason::SlotOutOfRange);
        QTest::addRow("slot -1") << Column("000012") << Column("1") << Column("-1")
                                 << std::optional(StrandedReason::SlotOutOfRange);
        QTest::addRow("no slot") << Column("000012") << Column("1") << Column(nullptr)
                                 << std::optional(StrandedReason::SlotOutOfRange);
        // Table, waiter and slot are all wrong, and the reason given is the table, so the table is
        // checked before the other two.
        QTest::addRow("the table comes first")
            << Column("000099") << Column("7") << Column("7") << std::optional(StrandedReason::NoOpenTable);
        // "EXCLUIR" matches no open table but is not stranded, because it marks an item already
        // relayed and waiting for its delete.
        QTest::addRow("relayed, awaiting its delete") << Column("EXCLUIR") << Column("1") << Column("1") << relayable;
    }
    void whyStranded()
    {
        QFETCH(std::optional<QString>, table);
        QFETCH(std::optional<QString>, waiter);
        QFETCH(std::optional<QString>, slot);
        QFETCH(std::optional<StrandedReason>, reason);
        const PendingItem item{"key", table, waiter, slot, QStringLiteral("Suco")};
        QCOMPARE(WhyStranded(item, {QStringLiteral("000012"), QStringLiteral("A12")},
                             {QStringLiteral("1"), QStringLiteral("2")}),
                 reason);
    }

    // No open table at all: every item is held for its table.
    void noOpenTables()
    {
        const PendingItem item{"key", Column("000012"), Column("1"), Column("1"), QStringLiteral("Suco")};
        // With both lists empty the table check fails first, so the reason is NoOpenTable.
        QCOMPARE(WhyStranded(item, {}, {}), std::optional(StrandedReason::NoOpenTable));
    }

    void listedLoggedOnceUntouchedUntilTheTableOpens()
    {
        RelayFixture relay;
        // The real bill phase runs, so row 4 inserted below is served as a bill request.
        relay.cycle.SetBillPhase([&] { RunBillPhase(relay.context, {}); });
        // Selector 0 goes to the viewer, where the bill check is counted.
        relay.settings.destinations[0] = QStringLiteral("Visualizar");
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        // Each of the three items is stranded for one reason: table 99 is not open, waiter 7 is
        // unknown, slot 7 is out of range.
        relay.Item({1, "000099", 1, 1, "Suco"});
        relay.Item({2, "000012", 7, 1, "Pastel"});
        relay.Item({3, "000012", 1, 7, "Cafe"});
        // Row 4 is a bill request for table 99, which has no open bill.
        relay.Handheld(QStringLiteral("insert into mesa (id, mesa, cozinha, quant, vend) values (4, '99', '7', 2, 1)"));
        const QString rowsQuery = QStringLiteral("select id, mesa, cozinha, imp, vend, nomep from mesa order by id");
        const QStringList before = relay.HandheldRows(rowsQuery);
        // Every listed order must keep this first moment, although each cycle below moves the
        // clock on by 60 seconds.
        const QDateTime firstSeen = relay.clock.moment;
        RelayWarnings warnings;

        // Three cycles show that a stranded item is logged once and keeps its first-seen time.
        for (int cycle = 0; cycle < 3; ++cycle) {
            relay.cycle.Run();
            relay.clock.moment = relay.clock.moment.addSecs(60);
        }

        QCOMPARE(relay.status.errors, QStringList{});
        // Rows 1 to 3 are unchanged, while row 4, the bill request, has been removed.
        QCOMPARE(relay.HandheldRows(rowsQuery), before.mid(0, 3)); // the bill request served
        QCOMPARE(relay.viewer.shown.size(), 1);
        QCOMPARE(relay.viewer.shown[0].lines.value(6), QStringLiteral("Com/Mesa: 99"));
        // Nothing reaches the main database while all three items are stranded.
        QCOMPARE(relay.MainRows(QStringLiteral("select count(*) from mesa")), QStringList{"0"});
        QStringList listed;
        for (const StrandedOrder &order : relay.relay.stranded.Orders()) {
            listed << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(order.table, order.waiterCode, order.slot, order.product)
                          .arg(int(order.reason));
            QCOMPARE(order.since, firstSeen);
        }
        // The reasons print as 0, 1 and 2 for NoOpenTable, UnknownWaiter and SlotOutOfRange, in
        // the order the items were added.
        QCOMPARE(listed, (QStringList{"000099|1|1|Suco|0", "000012|7|1|Pastel|1", "000012|1|7|Cafe|2"}));
        QCOMPARE(RelayWarnings::lines.filter(QStringLiteral("não pode sair")).size(), 3);

        // Opening table 99 lets item 1 go out on the next cycle.
        relay.OpenTable(QStringLiteral("99"));
        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows(QStringLiteral("select mesa, nomep from mesa")), QStringList{"000099|Suco"});
        // The new guests' bill is not put in conference by the old request.
        QCOMPARE(relay.MainRows(QStringLiteral("select mesa, status from cabmesa where mesa = '99'")),
                 QStringList{"99|"});
        QCOMPARE(relay.viewer.shown.size(), 2); // the bill check, then the item's ticket
        // The relayed item 1 is gone from the handheld, while items 2 and 3 remain untouched.
        QCOMPARE(relay.HandheldRows(QStringLiteral("select id from mesa order by id")), (QStringList{"2", "3"}));
        QCOMPARE(relay.relay.stranded.Orders().size(), size_t(2));
        // No new warning comes for the two orders still stranded, and the bill request's warning
        // was logged in a single cycle.
        QCOMPARE(RelayWarnings::lines.filter(QStringLiteral("não pode sair")).size(), 3);
        QCOMPARE(RelayWarnings::lines.filter(QStringLiteral("sem conta aberta")).size(), 1);
    }

    // A cycle that fails after its kitchen walk leaves the list as it was;
    // the next good one brings it up to date.
    void failedCycleKeepsTheList()
    {
        RelayFixture relay;
        bool billFails = false;
        // The bill phase runs after the kitchen walk, so a throw here fails the cycle after the
        // stranded list has been worked out.
        relay.cycle.SetBillPhase([&] {
            if (billFails)
                throw std::runtime_error("falha simulada");
        });
        relay.Item({1, "000099", 1, 1, "Suco"});
        // No table is open, so Suco is listed.
        relay.cycle.Run();

        // Suco's row is removed, and Cafe for table 98 plus a bill request for 98 are added in its
        // place.
        relay.Handheld(QStringLiteral("delete from mesa"));
        relay.Item({2, "000098", 1, 1, "Cafe"});
        relay.Handheld(QStringLiteral("insert into mesa (id, mesa, cozinha) values (3, '98', '7')"));
        billFails = true;
        relay.cycle.Run();
        QVERIFY(relay.status.last.failing);
        // The failed cycle keeps the old list, with Suco, although its row no longer exists.
        QCOMPARE(relay.relay.stranded.Orders().size(), size_t(1));
        QCOMPARE(relay.relay.stranded.Orders()[0].product, QStringLiteral("Suco"));

        billFails = false;
        relay.cycle.Run();
        QVERIFY(!relay.status.last.failing);
        // The good cycle replaces Suco with Cafe, and the bill request row is not listed.
        QCOMPARE(relay.relay.stranded.Orders().size(), size_t(1));
        QCOMPARE(relay.relay.stranded.Orders()[0].product, QStringLiteral("Cafe"));
    }
};

QTEST_GUILESS_MAIN(TestStrandedOrders)
#include "test_stranded_orders.moc"
