// Which orders the pass board shows and since when: cards of one order on
// several stations, bumps, items done, recalls, and the waiter filter.
#include "display/model/pass_board.h"

#include <QTest>

using namespace vantro;

namespace {

// "pedido mesa garcom estado pronto baixado alterado", times in minutes
// (0: none).
StoredCard Card(const QString &line)
{
    // The counter persists across rows and never resets, so each card gets a fresh id from 1
    // upward.
    static long long id = 0;
    const QStringList f = line.split(QLatin1Char(' '));
    // A field of "0", or text that does not parse, gives no moment. Minute n is n × 60000 ms after
    // the epoch.
    const auto at = [](const QString &minutes) -> std::optional<QDateTime> {
        if (minutes.toLongLong() == 0)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(minutes.toLongLong() * 60000);
    };
    StoredCard card;
    card.id = ++id;
    card.orderNumber = f[0];
    card.table = f[1];
    card.waiter = f[2];
    // value() takes the found state, so the state word must be one the card state table knows.
    card.state = kCardStates.Find(f[3]).value();
    card.readyAt = at(f[4]);
    card.bumpedAt = at(f[5]);
    card.changedAt = at(f[6]);
    // A brace list fills the item by member position. The quantity is "1", the product is the
    // order number plus "x", and the state is new, so the card is never ready by its items alone.
    card.items.push_back({0, QStringLiteral("1"), f[0] + QStringLiteral("x"), {}, {}, ItemState::New, {}});
    return card;
}

} // namespace

// This runs the same ready-order cases as the order board test, but feeds stored cards straight to
// ReadyOrders, with no grouping step first.
class TestPassBoard : public QObject {
    Q_OBJECT

private slots:
    // Each card line reads order, table, waiter, state, and the ready, bumped and changed minutes,
    // where 0 means none.
    void readyOrders_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("ready"); // "pedido mesa@minutes ready, card count"
        // An unfinished item with only a change at minute 3 keeps the order off the board.
        QTest::addRow("items not all done") << QStringList{"41 12 ANA novo 0 0 3"} << QStringList{};
        QTest::addRow("all items done") << QStringList{"41 12 ANA novo 7 0 7"} << QStringList{"41 12@7 1"};
        QTest::addRow("bumped") << QStringList{"41 12 ANA baixado 0 9 9"} << QStringList{"41 12@9 1"};
        // The ready time 7 is kept over the later bump at 9.
        QTest::addRow("done, then bumped: ready when done")
            << QStringList{"41 12 ANA baixado 7 9 9"} << QStringList{"41 12@7 1"};
        // With no ready or bump time, the change at minute 5 is shown.
        QTest::addRow("bumped before bump times were kept")
            << QStringList{"41 12 ANA baixado 0 0 5"} << QStringList{"41 12@5 1"};
        // A recalled card, state "recuperado", is not ready despite its bump time.
        QTest::addRow("recalled after the bump") << QStringList{"41 12 ANA recuperado 0 9 10"} << QStringList{};
        QTest::addRow("two stations, one still cooking")
            << QStringList{"41 12 ANA baixado 0 9 9", "41 12 ANA novo 0 0 2"} << QStringList{};
        // The order's time is its latest card's time, max(9, 12) = 12, across two cards.
        QTest::addRow("two stations, ready with the last")
            << QStringList{"41 12 ANA baixado 0 9 9", "41 12 ANA novo 12 0 12"} << QStringList{"41 12@12 2"};
        // Number 41 at table 15 is a different, unready order.
        QTest::addRow("same number, other table: other order")
            << QStringList{"41 12 ANA novo 8 0 8", "41 15 ANA novo 0 0 2"} << QStringList{"41 12@8 1"};
        // Orders are listed by ready minute ascending: 4, 6, 8.
        QTest::addRow("oldest ready first")
            << QStringList{"41 12 ANA novo 8 0 8", "42 15 BIA baixado 0 4 4", "43 9 ANA novo 6 0 6"}
            << QStringList{"42 15@4 1", "43 9@6 1", "41 12@8 1"};
    }
    void readyOrders()
    {
        QFETCH(QStringList, cards);
        QFETCH(QStringList, ready);
        std::vector<StoredCard> input;
        for (const QString &card : cards)
            input.push_back(Card(card));
        QStringList got;
        for (const ReadyOrder &order : ReadyOrders(input)) {
            // Dividing the milliseconds by 60000 gives back the minute given in the card line.
            got << QStringLiteral("%1 %2@%3 %4")
                       .arg(order.orderNumber, order.table)
                       .arg(order.readySince.toMSecsSinceEpoch() / 60000)
                       .arg(order.cardIds.size());
            // items.size() is unsigned, so it is cast to compare with the qsizetype count of card
            // ids.
            QCOMPARE(qsizetype(order.items.size()), order.cardIds.size());
        }
        QCOMPARE(got, ready);
    }

    void waiterFilter_data()
    {
        QTest::addColumn<bool>("byWaiter");
        QTest::addColumn<QString>("name"); // "-": no such waiter
        QTest::addColumn<QStringList>("orders");
        QTest::addRow("everybody's") << false << QString() << QStringList{"41", "42"};
        QTest::addRow("one waiter") << true << QStringLiteral("ANA") << QStringList{"41"};
        QTest::addRow("unknown waiter") << true << QStringLiteral("-") << QStringList{};
    }
    void waiterFilter()
    {
        QFETCH(bool, byWaiter);
        QFETCH(QString, name);
        QFETCH(QStringList, orders);
        // Both cards are ready, at minutes 1 and 2, so only the filter decides what shows.
        const std::vector<StoredCard> cards{Card(QStringLiteral("41 12 ANA novo 1 0 1")),
                                            Card(QStringLiteral("42 15 BIA novo 2 0 2"))};
        // "-" becomes an empty optional name, meaning the filter is on and no waiter is given.
        PassBoardFilter filter{byWaiter, name == QStringLiteral("-") ? std::nullopt : std::optional<QString>(name)};
        QStringList got;
        for (const ReadyOrder &order : ReadyOrders(cards, filter))
            got << order.orderNumber;
        QCOMPARE(got, orders);
    }
};

// Generates a main that runs these slots without a GUI application.
QTEST_GUILESS_MAIN(TestPassBoard)
#include "test_pass_board.moc"
