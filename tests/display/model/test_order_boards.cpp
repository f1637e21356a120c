// The boards' orders: which the pass board shows ready and since when (cards
// of one order on several stations, bumps, items done, recalls, the waiter
// filter, rushes), those still cooking with their estimates, and the expo's
// orders with each station's state and load.
#include "display/model/expo_board.h"
#include "display/model/pass_board.h"

#include <QTest>

using namespace vantro;

namespace {

// Turns a minutes field into a moment, with minute n at n × 60000 ms after the epoch. For example,
// "7" gives 420000 ms. "0" gives no moment, and so does any text that toLongLong cannot read,
// because it also yields 0.
std::optional<QDateTime> At(const QString &minutes)
{
    if (minutes.toLongLong() == 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(minutes.toLongLong() * 60000);
}

// Takes whole minutes back from a moment. Integer division truncates, so 7 min 59 s reads as 7.
qint64 Minutes(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch() / 60000;
}

// "pedido mesa garcom estado pronto baixado alterado", times in minutes (0:
// none), then optionally "s=STATION", "c=RELAYED", "u=RUSHED" and
// "i=STATE,STATE" (one item per state; one new item by default).
StoredCard Card(const QString &line)
{
    // The counter is shared by every call in the run and never reset, so ids are unique across all
    // test rows. The tests count card ids and never compare their values.
    static long long id = 0;
    // Fields are split on single spaces. Positions 0 to 6 are the fixed fields and positions 7 on
    // are the options.
    const QStringList f = line.split(QLatin1Char(' '));
    StoredCard card;
    card.id = ++id;
    card.orderNumber = f[0];
    card.table = f[1];
    card.waiter = f[2];
    // value() takes the found state, so the fourth field must be a word the card state table
    // knows, such as "novo", "baixado" or "recuperado".
    card.state = kCardStates.Find(f[3]).value();
    card.readyAt = At(f[4]);
    card.bumpedAt = At(f[5]);
    card.changedAt = At(f[6]);
    // Without options, a card sits on station 1 and was relayed at the epoch, so every card
    // carries a relay time.
    card.station = 1;
    card.relayedAt = QDateTime::fromMSecsSinceEpoch(0);
    QStringList states{QStringLiteral("novo")};
    // The options are read in order, so a repeated prefix keeps its last value. A prefix that is
    // not one of the four is ignored.
    for (const QString &option : f.mid(7)) {
        // Each option's value follows its two-character prefix. For example, "u=3" gives "3".
        const QString value = option.mid(2);
        if (option.startsWith(QLatin1String("s=")))
            card.station = value.toInt();
        else if (option.startsWith(QLatin1String("c=")))
            card.relayedAt = *At(value);
        else if (option.startsWith(QLatin1String("u=")))
            card.rushedAt = At(value);
        else if (option.startsWith(QLatin1String("i=")))
            states = value.split(QLatin1Char(','));
    }
    // Each item has quantity "1" and a product named from the order number, so order 41 cooks
    // "41x". With "i=pronto,novo" the card has two items.
    for (const QString &state : states) {
        StoredItem item;
        item.quantity = QStringLiteral("1");
        item.product = f[0] + QStringLiteral("x");
        item.state = kItemStates.Find(state).value();
        card.items.push_back(item);
    }
    return card;
}

// Cards are built in line order and then grouped. The rows below expect one order per order number
// and table.
std::vector<Order> Orders(const QStringList &lines)
{
    std::vector<StoredCard> cards;
    for (const QString &line : lines)
        cards.push_back(Card(line));
    return GroupOrders(cards);
}

} // namespace

class TestOrderBoards : public QObject {
    Q_OBJECT

private slots:
    // Each card line gives order, table, waiter, state, and the ready, bumped and changed minutes.
    // The expected rows use the column's "number table@minute cards" form.
    void readyOrders_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("ready"); // "pedido mesa@minutes ready, card count"
        // The single item is still new, so the change at minute 3 does not make the order ready.
        QTest::addRow("items not all done") << QStringList{"41 12 ANA novo 0 0 3"} << QStringList{};
        // A ready time of 7 shows the order ready since minute 7.
        QTest::addRow("all items done") << QStringList{"41 12 ANA novo 7 0 7"} << QStringList{"41 12@7 1"};
        // A bumped card with no ready time counts as ready from its bump, minute 9.
        QTest::addRow("bumped") << QStringList{"41 12 ANA baixado 0 9 9"} << QStringList{"41 12@9 1"};
        // When both times exist, the earlier ready time, 7, wins over the bump at 9.
        QTest::addRow("done, then bumped: ready when done")
            << QStringList{"41 12 ANA baixado 7 9 9"} << QStringList{"41 12@7 1"};
        // With neither time kept, the change time, minute 5, is what the board shows.
        QTest::addRow("bumped before bump times were kept")
            << QStringList{"41 12 ANA baixado 0 0 5"} << QStringList{"41 12@5 1"};
        // A card recalled after its bump leaves the board even though it has a bump time.
        QTest::addRow("recalled after the bump") << QStringList{"41 12 ANA recuperado 0 9 10"} << QStringList{};
        // One card still cooking on another station holds back the whole order.
        QTest::addRow("two stations, one still cooking")
            << QStringList{"41 12 ANA baixado 0 9 9", "41 12 ANA novo 0 0 2"} << QStringList{};
        // The order is ready when its last card is, so the later of 9 and 12 gives minute 12, with
        // two cards.
        QTest::addRow("two stations, ready with the last")
            << QStringList{"41 12 ANA baixado 0 9 9", "41 12 ANA novo 12 0 12"} << QStringList{"41 12@12 2"};
        // Order 41 at table 15 is a separate order still cooking, so only table 12 shows.
        QTest::addRow("same number, other table: other order")
            << QStringList{"41 12 ANA novo 8 0 8", "41 15 ANA novo 0 0 2"} << QStringList{"41 12@8 1"};
        // Orders are sorted by ready time, 4, 6 and then 8, whatever their input order.
        QTest::addRow("oldest ready first")
            << QStringList{"41 12 ANA novo 8 0 8", "42 15 BIA baixado 0 4 4", "43 9 ANA novo 6 0 6"}
            << QStringList{"42 15@4 1", "43 9@6 1", "41 12@8 1"};
        // Rushed orders lead, earliest rush first: 43 (rush 1), then 42 (rush 3). Only then comes
        // 41, though it was ready earliest.
        QTest::addRow("rushed first, earliest rush first")
            << QStringList{"41 12 ANA novo 2 0 2", "42 15 BIA novo 4 0 4 u=3", "43 9 ANA novo 6 0 6 u=1"}
            << QStringList{"43 9@6 1", "42 15@4 1", "41 12@2 1"};
    }
    void readyOrders()
    {
        QFETCH(QStringList, cards);
        QFETCH(QStringList, ready);
        QStringList got;
        for (const ReadyOrder &order : ReadyOrders(Orders(cards))) {
            got << QStringLiteral("%1 %2@%3 %4")
                       .arg(order.orderNumber, order.table)
                       .arg(Minutes(order.readySince))
                       .arg(order.cardIds.size());
            // The test expects one items entry per card of the order. The cast is there because
            // the two size types differ.
            QCOMPARE(order.items.size(), size_t(order.cardIds.size()));
        }
        QCOMPARE(got, ready);
    }

    void waiterFilter_data()
    {
        QTest::addColumn<bool>("byWaiter");
        QTest::addColumn<QString>("name"); // "-": no such waiter
        QTest::addColumn<QStringList>("orders");
        // With the filter off, the name is ignored and both ready orders show.
        QTest::addRow("everybody's") << false << QString() << QStringList{"41", "42"};
        QTest::addRow("one waiter") << true << QStringLiteral("ANA") << QStringList{"41"};
        // "-" becomes an empty optional name, so a filter on with no waiter shows nothing.
        QTest::addRow("unknown waiter") << true << QStringLiteral("-") << QStringList{};
    }
    void waiterFilter()
    {
        QFETCH(bool, byWaiter);
        QFETCH(QString, name);
        QFETCH(QStringList, orders);
        const std::vector<Order> cards = Orders({"41 12 ANA novo 1 0 1", "42 15 BIA novo 2 0 2"});
        // The first field switches the filter on and the second holds the waiter's name.
        PassBoardFilter filter{byWaiter, name == QStringLiteral("-") ? std::nullopt : std::optional<QString>(name)};
        QStringList got;
        for (const ReadyOrder &order : ReadyOrders(cards, filter))
            got << order.orderNumber;
        QCOMPARE(got, orders);
    }

    // Not ready yet: rushed first, then oldest; each with its estimate or none.
    void cookingOrders()
    {
        // Order 43 has a ready time and so is not cooking. 42 is rushed and leads, and the others
        // follow by relay minute, 41 (c=1) before 44 (c=4).
        const std::vector<Order> orders = Orders({"41 12 ANA novo 0 0 0 c=1", "42 15 BIA novo 0 0 0 c=2 u=5",
                                                  "43 9 ANA novo 7 0 7 c=3", "44 8 ANA novo 0 0 0 c=4"});
        ReadyEstimates estimates;
        // Estimates are in milliseconds. 20 × 60000 is read back as 20 by the division below.
        estimates.insert(orders[0].key, 20 * 60000);
        estimates.insert(orders[1].key, 12 * 60000);
        // The key is present but has no value, so the order prints "none".
        estimates.insert(orders[3].key, std::nullopt);
        QStringList got;
        for (const CookingOrder &order : CookingOrders(orders, estimates))
            got << order.head.orderNumber + "@"
                       + (order.readyEstimate ? QString::number(*order.readyEstimate / 60000) : QStringLiteral("none"));
        QCOMPARE(got, QStringList({"42@12", "41@20", "44@none"}));
    }

    void expoOrders_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("expo"); // "pedido ready|station:progress ..." in the expo's order
        // Station 1's only item is new, so it is waiting. Station 2 is cooking. Station 3, with
        // one item done and one new, still counts as cooking. Station 4, fully done, is "pronto".
        // The order is not ready while stations are pending.
        QTest::addRow("each station's state")
            << QStringList{"41 12 ANA novo 0 0 0 s=1 c=1", "41 12 ANA novo 0 0 0 s=2 c=1 i=preparo,novo",
                           "41 12 ANA novo 0 0 0 s=3 c=1 i=pronto,novo", "41 12 ANA novo 5 0 5 s=4 c=1 i=pronto"}
            << QStringList{"41 -|1:aguardando 2:preparo 3:preparo 4:pronto"};
        // A bumped station reads "baixado". With every station bumped or done, the order turns
        // ready.
        QTest::addRow("green when every station is done")
            << QStringList{"41 12 ANA baixado 0 9 9 s=1 c=1", "41 12 ANA novo 8 0 8 s=2 c=1 i=pronto"}
            << QStringList{"41 ready|1:baixado 2:pronto"};
        // Rushed 43 leads, then relay order: 41 (c=1) before 42 (c=2).
        QTest::addRow("oldest first, rushed before")
            << QStringList{"41 12 ANA novo 0 0 0 c=1", "42 15 BIA novo 0 0 0 c=2", "43 9 ANA novo 0 0 0 c=3 u=4"}
            << QStringList{"43 -|1:aguardando", "41 -|1:aguardando", "42 -|1:aguardando"};
    }
    void expoOrders()
    {
        QFETCH(QStringList, cards);
        QFETCH(QStringList, expo);
        QStringList got;
        // The second argument is left empty here. kCardProgress.Text, below, turns each station's
        // progress into its word.
        for (const ExpoOrder &order : ExpoOrders(Orders(cards), {})) {
            QStringList stations;
            for (const ExpoStation &station : order.stations)
                stations << QStringLiteral("%1:%2").arg(station.station).arg(kCardProgress.Text(station.progress));
            got << order.head.orderNumber + " " + (order.ready ? "ready" : "-") + "|" + stations.join(' ');
        }
        QCOMPARE(got, expo);
    }

    // The expo names an order's allergies, and says while a cook has not seen one.
    void expoAllergies()
    {
        // Three cards of one order on stations 1 to 3. Only the first two get allergies.
        std::vector<StoredCard> cards{Card("41 12 ANA novo 0 0 0 s=1"), Card("41 12 ANA novo 0 0 0 s=2"),
                                      Card("41 12 ANA novo 0 0 0 s=3")};
        cards[0].allergies = QStringLiteral("leite");
        // Combined with "leite" from the first card, this gives "leite, ovo", with "leite" named
        // once.
        cards[1].allergies = QStringLiteral("leite, ovo");
        cards[1].acknowledgedAt = QDateTime::fromMSecsSinceEpoch(60000);
        // The lambda regroups on every call, so later edits to the cards are seen. front() takes
        // the single order.
        const auto expo = [&] { return ExpoOrders(GroupOrders(cards), {}).front(); };
        QCOMPARE(expo().allergies, QStringLiteral("leite, ovo"));
        // Card 0 has allergies and has not been acknowledged, so the expo still waits.
        QVERIFY(expo().awaitsAcknowledgement);
        // Once card 0 is seen, no card with allergies is unacknowledged. Card 2 has none, so it
        // does not hold the order back.
        cards[0].acknowledgedAt = QDateTime::fromMSecsSinceEpoch(120000);
        QVERIFY(!expo().awaitsAcknowledgement);
    }

    // Open cards per station and the oldest one's relay; bumped cards do not count.
    void stationLoads()
    {
        // Station 1 has two open cards, relayed at 4 and 2, so the oldest is at 2. Station 2's
        // only card is bumped and drops out. Station 3's card is done but not bumped, so it stays
        // open.
        const std::vector<Order> orders = Orders({"41 12 ANA novo 0 0 0 s=1 c=4", "41 12 ANA baixado 0 9 9 s=2 c=4",
                                                  "42 15 BIA novo 0 0 0 s=1 c=2",
                                                  "43 9 ANA novo 8 0 8 s=3 c=6 i=pronto"});
        QStringList got;
        for (const StationLoad &load : StationLoads(orders))
            got << QStringLiteral("%1 %2@%3").arg(load.station).arg(load.open).arg(Minutes(load.oldest));
        // Each entry reads "station open@oldest relay minute". Station 2 does not appear at all.
        QCOMPARE(got, QStringList({"1 2@2", "3 1@6"}));
    }
};

// Generates a main that runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestOrderBoards)
#include "test_order_boards.moc"
