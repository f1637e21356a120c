// The kitchen display's history on a real database, with an injected clock:
// the times each state change writes, and the pruning of old cards.
#include "display/store/history_pruner.h"
#include "display/store/kitchen_card_store.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

class TestKitchenHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    // Every test starts at 20:00 on 2026-12-13, because init() calls At(0); each state change in
    // the tests is stamped with this clock's moment, so times are exact to the second.
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(20, 0))};

    // The id fills both ID and PEDIDO, since both use %1. Items get positions 1 to items and have
    // no done time, so Items() and Times() list them in that order.
    void RelayCard(int id, const QString &relayed, int items, const QString &state = QStringLiteral("novo"))
    {
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, "
                                           "ESTADO) values (%1, '%1', '000012', 'ANA', 3, '%2', '%3')")
                                .arg(id)
                                .arg(relayed, state));
        for (int position = 1; position <= items; ++position)
            TestDatabases::Exec(db->datasets.Logon,
                                QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO) "
                                               "values (%1, %2, '1', 'Prato')")
                                    .arg(id)
                                    .arg(position));
    }
    // MOSTRADO|PRONTO|BAIXADO|ENTREGUE of the card, then PRONTO of each item.
    QString Times(int card)
    {
        // Card columns come back joined by '|', with an unset time left empty, and each item's
        // time is added after a space. Card 1 just announced with two open items reads
        // "20:01:00|||  ".
        QStringList times = TestDatabases::Rows(db->datasets.Logon,
                                                QStringLiteral(
                                                    "select cast(MOSTRADO as time) as M, cast(PRONTO as time) as P, "
                                                    "cast(BAIXADO as time) as B, cast(ENTREGUE as time) as E "
                                                    "from MONITOR_CARTAO where ID = %1")
                                                    .arg(card));
        times << TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select cast(PRONTO as time) from MONITOR_ITEM where CARTAO = %1 "
                                                    "order by POSICAO")
                                         .arg(card));
        return times.join(QLatin1Char(' '));
    }
    QList<long long> Items(int card)
    {
        // These are the item rows' own IDs, which ToggleItemDone takes, not their positions.
        QList<long long> ids;
        for (const QString &id :
             TestDatabases::Rows(db->datasets.Logon,
                                 QStringLiteral("select ID from MONITOR_ITEM where CARTAO = %1 order by POSICAO")
                                     .arg(card)))
            ids << id.toLongLong();
        return ids;
    }
    // minute must stay within 0 to 59 for the time to be valid; the date never changes.
    void At(int minute) { clock.moment = QDateTime(QDate(2026, 12, 13), QTime(20, minute)); }

private slots:
    void init()
    {
        // Each test gets a fresh database, so the card IDs 1 to 7 can be reused without clashing.
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        At(0);
    }
    void cleanup() { db.reset(); }

    // One card's life, each step numbered for the screens and timed.
    void timesFollowTheCard()
    {
        RelayCard(1, QStringLiteral("2026-12-13 19:58:00"), 2);
        auto store = std::make_unique<KitchenCardStore>(db->datasets.Logon, clock);
        store->Open();
        // From here, each change must raise LastSeq by exactly one, and each call that changes
        // nothing must leave it alone.
        long long seq = store->LastSeq();
        const auto step = [&](const char *what, long long changed, const QString &times) {
            QVERIFY2(changed != 0, what);
            QCOMPARE(store->LastSeq(), ++seq);
            QCOMPARE(Times(1), times);
        };
        At(1);
        // The card was relayed at 19:58 but is announced at 20:01, and that announcement moment is
        // what MOSTRADO takes.
        QCOMPARE(store->AnnounceNewCards(), QList<long long>{1});
        step("announced", 1, QStringLiteral("20:01:00|||  "));
        At(2);
        QVERIFY(store->AnnounceNewCards().isEmpty());
        store = std::make_unique<KitchenCardStore>(db->datasets.Logon, clock); // a restart shows it again
        store->Open();
        // A new store over the same database announces nothing either, and MOSTRADO keeps 20:01,
        // so the record of what was announced lives in the database.
        QVERIFY(store->AnnounceNewCards().isEmpty());
        QCOMPARE(Times(1), QStringLiteral("20:01:00|||  "));

        const QList<long long> items = Items(1);
        At(3);
        step("first item done", store->ToggleItemDone(items[0]), QStringLiteral("20:01:00||| 20:03:00 "));
        At(4);
        // When the last open item is done, the card's PRONTO takes that same moment, 20:04.
        step("last item done", store->ToggleItemDone(items[1]),
             QStringLiteral("20:01:00|20:04:00|| 20:03:00 20:04:00"));
        At(5);
        // Undoing an item clears the card's PRONTO as well, and the other item keeps its 20:03.
        step("undone", store->ToggleItemDone(items[1]), QStringLiteral("20:01:00||| 20:03:00 "));
        At(6);
        step("done again", store->ToggleItemDone(items[1]), QStringLiteral("20:01:00|20:06:00|| 20:03:00 20:06:00"));
        At(7);
        step("bumped", store->Bump(1), QStringLiteral("20:01:00|20:06:00|20:07:00| 20:03:00 20:06:00"));
        At(8);
        // Recall clears only the card's PRONTO; BAIXADO and the items' times stay.
        step("recalled: not ready, bump kept", store->Recall(1),
             QStringLiteral("20:01:00||20:07:00| 20:03:00 20:06:00"));
        At(9);
        // The second bump overwrites BAIXADO with 20:09 rather than keeping 20:07.
        step("bumped again", store->Bump(1), QStringLiteral("20:01:00||20:09:00| 20:03:00 20:06:00"));
        At(10);
        // Card 99 does not exist, so only card 1 comes back as delivered.
        QCOMPARE(store->Deliver({1, 99}), QList<long long>{1});
        step("delivered", 1, QStringLiteral("20:01:00||20:09:00|20:10:00 20:03:00 20:06:00"));
        At(11);
        // Delivering again returns nothing, writes no time and takes no sequence number.
        QVERIFY(store->Deliver({1}).isEmpty());
        QCOMPARE(store->LastSeq(), seq);
        QCOMPARE(Times(1), QStringLiteral("20:01:00||20:09:00|20:10:00 20:03:00 20:06:00"));
    }

    // Cards relayed before the days kept go with their items, whatever
    // their state, a bounded batch at a time; newer ones stay.
    void oldHistoryRemovedInBatches()
    {
        RelayCard(1, QStringLiteral("2026-08-01 12:00:00"), 2, QStringLiteral("novo"));
        RelayCard(2, QStringLiteral("2026-08-01 13:00:00"), 1, QStringLiteral("baixado"));
        RelayCard(3, QStringLiteral("2026-08-10 13:00:00"), 3, QStringLiteral("recuperado"));
        RelayCard(4, QStringLiteral("2026-08-14 19:59:59"), 1, QStringLiteral("baixado"));
        // The cutoff is 120 days before 2026-12-13 20:00, which is 2026-08-15 20:00. Card 4, one
        // second earlier, goes; card 5, at the cutoff itself, stays.
        RelayCard(5, QStringLiteral("2026-08-15 20:00:00"), 2, QStringLiteral("novo")); // exactly 120 days: kept
        RelayCard(6, QStringLiteral("2026-12-13 19:00:00"), 1, QStringLiteral("novo"));
        KitchenCardStore store(db->datasets.Logon, clock);
        store.Open();
        const QDateTime cutoff = clock.Now().addDays(-120);
        // Cards 1 to 4 are old, but the batch limit of 3 stops after three, so one old card is
        // left along with cards 5 and 6.
        QCOMPARE(store.RemoveHistory(cutoff, 3), 3);
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon, QStringLiteral("select count(*) from MONITOR_CARTAO")),
                 QStringList{"3"});

        // Card 7 is added so the pruner has two old cards to remove: card 7 and the one the capped
        // batch left behind.
        RelayCard(7, QStringLiteral("2026-01-01 10:00:00"), 1);
        HistoryPruner pruner(store, clock, 120, {1, 0, 3600'000});
        QSignalSpy finished(&pruner, &HistoryPruner::Finished);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("2 cartões de antes de 15/08/2026")));
        pruner.Start();
        QVERIFY(finished.wait(5000));
        // Finished carries the total the pruner removed, which must match the count in the info
        // message.
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon, QStringLiteral("select ID from MONITOR_CARTAO order by ID")),
                 (QStringList{"5", "6"}));
        // Only cards 5 and 6 still have items, so the items of removed cards go with them.
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select distinct CARTAO from MONITOR_ITEM order by CARTAO")),
                 (QStringList{"5", "6"}));
    }

    // A batch that fails (the database server restarting) is tried again
    // soon on a new attachment, not an hour later.
    void pruningGoesOnAfterTheServerRestarted()
    {
        RelayCard(1, QStringLiteral("2026-08-01 12:00:00"), 1);
        KitchenCardStore store(db->datasets.Logon, clock);
        store.Open();
        HistoryPruner pruner(store, clock, 120, {500, 0, 3600'000, 100});
        QSignalSpy finished(&pruner, &HistoryPruner::Finished);
        // The server is down before Start, so the first batch fails and logs the retry warning.
        TestDatabases::Server().Kill();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não limpo:.*de novo em")));
        pruner.Start();
        TestDatabases::Server().Start();
        db->datasets.Logon.Reconnect();
        // Finishing inside the five-second wait shows the retry after the failed batch comes well
        // before an hour.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon, QStringLiteral("select count(*) from MONITOR_CARTAO")),
                 QStringList{"0"});
    }
};

// This runs the private slots as QTest cases without a GUI application, calling init and cleanup
// around each one.
QTEST_GUILESS_MAIN(TestKitchenHistory)
#include "test_kitchen_history.moc"
