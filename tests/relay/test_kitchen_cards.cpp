// The kitchen display's cards as the relay writes them: one per ticket group
// and kitchen monitor destination, with the ticket's header values and each
// item's quantity, complements and note; none for a group that is not
// relayed. Once committed they are handed to the display as stored.
#include "config/regional.h"
#include "testkit/relay_fixture.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

// Each test builds a RelayFixture and runs one poll cycle through f.cycle.Run(). It then checks
// the rows of monitor_cartao and monitor_item read back from the main database against literal
// strings and against the cards passed to relay.onKitchenCardsCommitted. The static helpers turn
// both into the same pipe-joined row form so QCOMPARE can match them.
class TestKitchenCards : public QObject {
    Q_OBJECT

    static QStringList Cards(RelayFixture &f)
    {
        // Ordered by id, so cards come out in the order they were inserted. The seven fields match
        // the expected strings built in cardPerMonitorStation, where the last one, seq, is
        // expected empty.
        return f.MainRows("select pedido, mesa, garcom, estacao, criado, estado, seq from monitor_cartao order by id");
    }
    // Items of each card, the ticket's order left aside (the group query's).
    static QStringList Items(RelayFixture &f)
    {
        // Descending product order puts "Pizza ..." before "1/2 Calabresa ..." within each card,
        // since a letter sorts above a digit. Complements come back joined by a newline.
        return f.MainRows("select c.estacao, i.quant, i.produto, i.complementos, i.nota, i.estado "
                          "from monitor_item i join monitor_cartao c on c.id = i.cartao order by c.id, i.produto desc");
    }
    // Card id, station, order and each item's id, position and product: as
    // stored, and as handed over.
    static QStringList Stored(RelayFixture &f)
    {
        // Ordered by card and then posicao, the same order in which Handed walks its cards and
        // items, so the two lists line up row by row.
        return f.MainRows("select c.id, c.estacao, c.pedido, i.id as item, i.posicao, i.produto, i.complementos from "
                          "monitor_cartao c join monitor_item i on i.cartao = c.id order by c.id, i.posicao");
    }
    // Rebuilds Stored's rows from the committed cards. The position counts from 1 in each card's
    // item order, so equality proves the stored posicao follows the order handed over. An empty
    // vector gives an empty list, matching a cycle that stored no card.
    static QStringList Handed(const std::vector<StoredCard> &cards)
    {
        QStringList rows;
        for (const StoredCard &card : cards) {
            int position = 0;
            for (const StoredItem &item : card.items)
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(card.id)
                            .arg(card.station)
                            .arg(card.orderNumber)
                            .arg(item.id)
                            .arg(++position)
                            .arg(item.product, item.complements.join(QLatin1Char('\n')));
        }
        return rows;
    }

private slots:
    // Fixes the locale before any test, so a card's time reads 13/12/2026 20:15:30 and half a unit
    // reads 0,5.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // Each row gives the destination of selectors 0 to 4, the slot of both items, and the stations
    // expected to get a card. Slot 3 gives station 3, and slot 5 gives a card for each of stations
    // 1 and 2 that is set to the monitor. Slot 0 gives none, even with every other selector on the
    // monitor.
    void cardPerMonitorStation_data()
    {
        QTest::addColumn<QStringList>("destinations"); // selectors 0..4
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("stations");
        const QString monitor = QStringLiteral("Monitor Cozinha");
        const QString viewer = QStringLiteral("Visualizar");
        QTest::addRow("slot 3 on the monitor")
            << QStringList{viewer, viewer, viewer, monitor, viewer} << 3 << QStringList{"3"};
        QTest::addRow("slot 5, both on the monitor")
            << QStringList{viewer, monitor, monitor, viewer, viewer} << 5 << QStringList{"1", "2"};
        QTest::addRow("slot 5, second on the monitor")
            << QStringList{viewer, viewer, monitor, viewer, viewer} << 5 << QStringList{"2"};
        QTest::addRow("printed only") << QStringList{viewer, viewer, viewer, viewer, viewer} << 3 << QStringList{};
        QTest::addRow("slot 0") << QStringList{viewer, monitor, monitor, monitor, monitor} << 0 << QStringList{};
    }
    void cardPerMonitorStation()
    {
        QFETCH(QStringList, destinations);
        QFETCH(int, slot);
        QFETCH(QStringList, stations);
        RelayFixture f;
        for (int i = 0; i < 5; ++i)
            f.settings.destinations[i] = destinations[i];
        f.OpenTable(QStringLiteral("000012"));
        f.Waiter(7, QStringLiteral("ANA"));
        // Item 1 has quantity 2 and a note, and gets the two complements below. Item 2's name with
        // two markers becomes "1/2 Calabresa / 1/2 Mussarela" on the card.
        f.Item({1, "000012", 7, slot, "Pizza <b>grande</b>", "1", "2", "30", "sem cebola, bem passada"});
        f.Item({2, "000012", 7, slot, "Calabresa##Mussarela##", "2", "0.5", "8"});
        f.Handheld("insert into complemento (idmesa, complemento) values ('1', 'borda recheada')");
        f.Handheld("insert into complemento (idmesa, complemento) values ('1', 'catupiry')");
        f.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(20, 15, 30));
        std::vector<StoredCard> handed;
        f.relay.onKitchenCardsCommitted = [&](const std::vector<StoredCard> &cards) { handed = cards; };

        f.cycle.Run();
        QCOMPARE(f.status.errors, QStringList{});
        // The cards handed to the display must equal what was stored, also when no card is
        // written.
        QCOMPARE(Handed(handed), Stored(f));
        QStringList cards, items;
        for (const QString &station : stations) {
            // Every expected card carries order 1, table 000012, waiter ANA, the fixed clock's
            // time and state novo, and differs only in its station.
            cards << QStringLiteral("1|000012|ANA|%1|13/12/2026 20:15:30|novo|").arg(station);
            items << station
                         + QStringLiteral(
                             "|2|Pizza <b>grande</b>|borda recheada\ncatupiry|sem cebola, bem passada|novo")
                  << station + QStringLiteral("|0,5|1/2 Calabresa / 1/2 Mussarela|||novo");
        }
        QCOMPARE(Cards(f), cards);
        QCOMPARE(Items(f), items);
    }

    // Twelve items cross the statements' slice of ten: ids and positions
    // follow the ticket's order across both.
    void twelveItemsOnOneCard()
    {
        RelayFixture f;
        f.settings.destinations[3] = QStringLiteral("Monitor Cozinha");
        f.OpenTable(QStringLiteral("000012"));
        f.Waiter(7, QStringLiteral("ANA"));
        for (int item = 1; item <= 12; ++item)
            f.Item({item, "000012", 7, 3, QStringLiteral("Prato %1").arg(item, 2, 10, QLatin1Char('0'))});
        std::vector<StoredCard> handed;
        f.relay.onKitchenCardsCommitted = [&](const std::vector<StoredCard> &cards) { handed = cards; };
        f.cycle.Run();
        QCOMPARE(f.status.errors, QStringList{});
        const QStringList stored = Stored(f);
        // Twelve rows: every item lands on the single card, with positions 1 to 12 as counted by
        // Handed.
        QCOMPARE(stored.size(), 12);
        QCOMPARE(Handed(handed), stored);
    }

    // A group whose copy the back office refuses is undone whole, its card too.
    void noCardForAGroupSetAside()
    {
        RelayFixture f;
        f.settings.destinations[3] = QStringLiteral("Monitor Cozinha");
        f.OpenTable(QStringLiteral("000012"));
        f.Waiter(7, QStringLiteral("ANA"));
        f.Item({1, "000012", 7, 3, "Pizza", "X1"});
        // The check makes copying item X1 into the main mesa table fail, so the group is set aside
        // and leaves no card or item behind.
        f.Main(QStringLiteral("alter table mesa add constraint no_copy check (codigo <> 'X1')"));
        f.cycle.Run();
        QCOMPARE(f.relay.setAside.Orders().size(), size_t(1));
        QCOMPARE(Cards(f), QStringList{});
        QCOMPARE(Items(f), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestKitchenCards)
#include "test_kitchen_cards.moc"
