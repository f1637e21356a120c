// The kitchen's times summaries on a real database, over a generated year
// (fixed dates, a fixed clock): every figure of the report made from the
// summaries equals, to the second, the figure made from the rows of history
// (times, started items' wait and cooking, the stations' screen cards), for
// the year, each month and single days, among them the days the clock went
// forward and back and days whose items were done after midnight. The first
// weeks were written before the summaries' triggers existed (an upgrade; the
// changes' table as the release before made it) and get theirs made from
// their rows, as do days whose summaries are of the older form (the times
// alone); the rest are kept by the triggers as the
// rows change, some through the display's own store. The summaries stay
// when the rows are pruned, and go after the years kept.
#include "db/query.h"
#include "display/model/kitchen_times.h"
#include "display/model/wait_and_cooking.h"
#include "display/store/kitchen_card_store.h"
#include "display/store/times_summary_keeper.h"
#include "display/store/times_summary_store.h"
#include "display/store/times_summary_tables.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

const QDate kFirst(2018, 3, 1);
const QDate kLast(2019, 2, 28);
const QDate kUpgrade(2018, 4, 15);  // days before it are written without the summaries' tables
const QDate kForward(2018, 11, 4);  // the clock went from 00:00 to 01:00
const QDate kBack(2019, 2, 16);     // the clock went from 24:00 back to 23:00
const QDate kBusy(2018, 12, 22);    // 2,000 items: a summary in several parts
const QDate kOlderForm(2018, 5, 1); // its month's summaries as the release before wrote them
const QStringList kProducts{QStringLiteral("Pizza"),    QStringLiteral("Bife à parmegiana"),
                            QStringLiteral("Salada"),   QStringLiteral("Pudim"),
                            QStringLiteral("Suco"),     QStringLiteral("Risoto de camarão"),
                            QStringLiteral("Feijoada"), QStringLiteral("Moqueca"),
                            QStringLiteral("Lasanha"),  QStringLiteral("Frango grelhado")};

// A moment as the clock wrote it: wall time, whatever the clock did.
QString Stamp(const QDate &day, int seconds)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC)
        .addMSecs(qint64(seconds) * 1000 + seconds % 997)
        .toString(QStringLiteral("''yyyy-MM-dd HH:mm:ss.zzz''"));
}

// A day packed as the release before did: form 1, the station hours and
// the products, each second after the one before with its count.
void PutNumber(QByteArray &bytes, unsigned long long value)
{
    for (; value >= 0x80; value >>= 7)
        bytes += char((value & 0x7f) | 0x80);
    bytes += char(value);
}
QByteArray OlderPacked(const DayTimes &day)
{
    QByteArray bytes(1, 1);
    const auto counts = [&bytes](const SecondCounts &group) {
        PutNumber(bytes, (unsigned long long)group.items << 1); // never below zero here
        PutNumber(bytes, group.done.size());
        int previous = 0;
        for (const auto &[seconds, items] : group.done) {
            PutNumber(bytes, unsigned(seconds - previous));
            PutNumber(bytes, (unsigned long long)items << 1);
            previous = seconds;
        }
    };
    PutNumber(bytes, day.hours.size());
    for (const auto &[key, group] : day.hours) {
        PutNumber(bytes, unsigned(key.first));
        PutNumber(bytes, unsigned(key.second));
        counts(group);
    }
    PutNumber(bytes, day.products.size());
    for (const auto &[product, group] : day.products) {
        PutNumber(bytes, unsigned(product.toUtf8().size()));
        bytes += product.toUtf8();
        counts(group);
    }
    return bytes;
}

QString FiguresText(const TimeFigures &figures)
{
    return QStringLiteral("%1 items, %2 timed, %3 / %4 s")
        .arg(figures.items)
        .arg(figures.timed)
        .arg(figures.medianMillis / 1000)
        .arg(figures.p90Millis / 1000);
}

// The report's figures, one line each: station hours, the slowest, the
// stations' cards, started items.
QStringList Lines(const KitchenTimes &times, const std::vector<StationSplit> &split)
{
    QStringList lines;
    for (const StationHour &row : times.hours)
        lines << QStringLiteral("%1 %2h: ").arg(row.station).arg(row.hour) + FiguresText(row.figures);
    for (const ProductTimes &row : times.slowest)
        lines << row.product + QStringLiteral(": ") + FiguresText(row.figures);
    for (const CardSightings &row : times.sightings)
        lines << QStringLiteral("station %1: %2 sent, %3 seen, %4 on paper")
                     .arg(row.station)
                     .arg(row.sent)
                     .arg(row.seen)
                     .arg(row.onPaper);
    for (const StationSplit &row : split)
        lines << QStringLiteral("%1 %2h: %3 started, wait %4 / %5 s, cooking %6 / %7 s")
                     .arg(row.station)
                     .arg(row.hour)
                     .arg(row.items)
                     .arg(row.waitMedianMillis / 1000)
                     .arg(row.waitP90Millis / 1000)
                     .arg(row.cookingMedianMillis / 1000)
                     .arg(row.cookingP90Millis / 1000);
    return lines;
}

} // namespace

class TestTimesSummary : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    QRandomGenerator random{2018};
    int cards = 0;
    QStringList made;    // the cards and items, written in blocks
    QStringList changes; // what the kitchen did to them, written after

    Connection &Main() { return db->datasets.Logon; }

    // A block holds at most 255 tables' uses: 50 statements a block.
    void Write(QStringList &statements)
    {
        for (qsizetype from = 0; from < statements.size(); from += 50)
            TestDatabases::Exec(Main(), QStringLiteral("execute block as begin ")
                                            + statements.mid(from, 50).join(QLatin1Char(' ')) + QStringLiteral(" end"));
        statements.clear();
    }

    // A card relayed `at` seconds into the day (past its end: after
    // midnight), its items, and what the kitchen did to them: items done,
    // one undone and done again, the card ready, bumped, recalled and
    // bumped again; some never done.
    void Card(const QDate &day, int at)
    {
        const int id = ++cards;
        // Sent to the screens with the card or later, or never; seen on
        // one, printed for want of one, both.
        const int sent = random.bounded(10);
        made << QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, SEQ, "
                               "MOSTRADO) values (%1, '%1', '000012', 'ANA', %2, %3, %1, %4);")
                    .arg(id)
                    .arg(random.bounded(1, 5))
                    .arg(Stamp(day, at), sent < 5 ? Stamp(day, at) : QStringLiteral("null"));
        const QString card = QStringLiteral(" where ID = %1;").arg(id);
        if (sent >= 5 && sent < 9)
            changes << QStringLiteral("update MONITOR_CARTAO set MOSTRADO = %1").arg(Stamp(day, at + 2)) + card;
        if (random.bounded(10) < 7)
            changes << QStringLiteral("update MONITOR_CARTAO set VISTO = %1").arg(Stamp(day, at + 3)) + card;
        if (random.bounded(10) < 2)
            changes << QStringLiteral("update MONITOR_CARTAO set SEM_TELA = %1").arg(Stamp(day, at + 60)) + card;
        const int items = random.bounded(1, 4);
        int last = at;
        bool allDone = true;
        for (int position = 1; position <= items; ++position) {
            made << QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO) values (%1, %2, "
                                   "'1', '%3');")
                        .arg(id)
                        .arg(position)
                        .arg(kProducts[random.bounded(kProducts.size())]);
            const int done = at + random.bounded(30, 50 * 60);
            const QString where = QStringLiteral(" where CARTAO = %1 and POSICAO = %2;").arg(id).arg(position);
            // Started on a screen: before its relay or after done (left
            // out), started and put back, or in between.
            switch (random.bounded(6)) {
            case 0:
                changes << QStringLiteral("update MONITOR_ITEM set INICIO = %1").arg(Stamp(day, at + 20)) + where
                        << QStringLiteral("update MONITOR_ITEM set INICIO = null") + where;
                break;
            case 1:
            case 2:
                changes << QStringLiteral("update MONITOR_ITEM set INICIO = %1")
                                   .arg(Stamp(day, at + random.bounded(-60, done - at + 120)))
                               + where;
                break;
            }
            switch (random.bounded(10)) {
            case 0: // never done
                allDone = false;
                continue;
            case 1: // done, undone, done again
                changes << QStringLiteral("update MONITOR_ITEM set PRONTO = %1").arg(Stamp(day, done)) + where
                        << QStringLiteral("update MONITOR_ITEM set PRONTO = null") + where;
                [[fallthrough]];
            default:
                changes << QStringLiteral("update MONITOR_ITEM set PRONTO = %1").arg(Stamp(day, done + 40)) + where;
                last = std::max(last, done + 40);
            }
        }
        if (allDone)
            changes << QStringLiteral("update MONITOR_CARTAO set PRONTO = %1").arg(Stamp(day, last)) + card;
        if (random.bounded(10) < 8)
            changes << QStringLiteral("update MONITOR_CARTAO set ESTADO = 'baixado', BAIXADO = %1")
                               .arg(Stamp(day, last + random.bounded(5, 600)))
                           + card;
        if (random.bounded(10) == 0)
            changes << QStringLiteral("update MONITOR_CARTAO set ESTADO = 'recuperado', PRONTO = null") + card
                    << QStringLiteral("update MONITOR_CARTAO set ESTADO = 'baixado', BAIXADO = %1")
                               .arg(Stamp(day, last + 900))
                           + card;
    }

    void Day(const QDate &day)
    {
        for (int n = random.bounded(3, 8); n > 0; --n)
            Card(day, random.bounded(10 * 3600, 24 * 3600));
        if (day.dayOfWeek() == 6)
            Card(day, 24 * 3600 - 240); // relayed at 23:56, done the next day
    }

    // The days the clock changed: a card in the hour that was skipped (its
    // moment written as the clock showed it), and one done after the clock
    // went back, so before it was relayed as the clock shows it.
    void ClockChanges()
    {
        Card(kForward, 1800);
        Card(kForward.addDays(-1), 24 * 3600 - 600);
        const int id = cards + 1;
        Card(kBack, 23 * 3600 + 40 * 60);
        changes << QStringLiteral("update MONITOR_ITEM set PRONTO = %1 where CARTAO = %2;")
                       .arg(Stamp(kBack, 23 * 3600 + 10 * 60))
                       .arg(id);
    }

    // Cards from 11:00 on, four items each of 80 products, done after 1 to
    // 50 minutes, one in five never; two in three started.
    void BusyDay()
    {
        TestDatabases::Exec(Main(),
                            QStringLiteral(
                                "execute block as declare c integer = 0; declare i integer; declare t timestamp; "
                                "begin while (c < 500) do begin "
                                "  t = dateadd(second, 39600 + c * 79, cast('%1' as timestamp)); "
                                "  insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, SEQ) "
                                "    values (100000 + :c, :c, '000012', 'ANA', 1 + mod(:c, 4), :t, 100000 + :c); "
                                "  i = 0; while (i < 4) do begin "
                                "    insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, PRONTO, INICIO) "
                                "      values (100000 + :c, :i + 1, '1', 'Prato ' || mod(:c * 4 + :i, 80), case "
                                "      when mod(:c + :i, 5) > 0 then dateadd(second, 60 + mod((:c * 4 + :i) * 7919, "
                                "      3000), :t) end, case when mod(:c + :i, 3) > 0 then dateadd(second, 20 + "
                                "      mod((:c * 4 + :i) * 104729, 1200), :t) end); "
                                "    i = i + 1; end "
                                "  c = c + 1; end end")
                                .arg(kBusy.toString(Qt::ISODate)));
    }

    // The report from the summaries and from the rows.
    QStringList Summarized(const DateRange &range)
    {
        const TimesTotals totals = ReadTimesTotals(Main(), range);
        return Lines(SumKitchenTimes(totals, range), SplitStartedTimes(totals));
    }
    QStringList FromRows(const DateRange &range)
    {
        KitchenTimes times = SumKitchenTimes(ReadItemTimes(Main(), range), range);
        times.sightings = ReadCardSightings(Main(), range);
        return Lines(times, SplitStartedTimes(ReadStartedTimes(Main(), range)));
    }

    // A month's summaries as the release before wrote them: the times alone.
    void OlderForm(const QDate &first)
    {
        for (QDate day = first; day < first.addMonths(1); day = day.addDays(1)) {
            Query parts(Main(), Autocommit, QStringLiteral("Forma"));
            parts.Reopen(QStringLiteral("select DADOS from MONITOR_TEMPOS where DIA = ? order by PARTE"),
                         {day.toString(Qt::ISODate)});
            QByteArray bytes;
            for (; !parts.Eof(); parts.Next())
                bytes += parts.FieldByName(QStringLiteral("DADOS")).Raw().toByteArray();
            const std::optional<UnpackedDay> unpacked = UnpackDayTimes(bytes);
            QVERIFY(unpacked && unpacked->complete);
            const QByteArray older = OlderPacked(unpacked->times);
            QVERIFY(older.size() < kTimesPartBytes);
            const std::optional<UnpackedDay> read = UnpackDayTimes(older);
            QVERIFY(read && !read->complete);
            QCOMPARE(read->times.hours.size(), unpacked->times.hours.size());
            parts.Run(QStringLiteral("delete from MONITOR_TEMPOS where DIA = ?"), {day.toString(Qt::ISODate)});
            parts.Run(QStringLiteral("insert into MONITOR_TEMPOS (DIA, PARTE, DADOS) values (?, 0, ?)"),
                      {day.toString(Qt::ISODate), older});
        }
    }

    std::vector<DateRange> Ranges() const
    {
        std::vector<DateRange> ranges{{kFirst, kLast}};
        for (QDate month = kFirst; month <= kLast; month = month.addMonths(1))
            ranges.push_back({month, month.addMonths(1).addDays(-1)});
        for (const QDate &day : {kForward.addDays(-1), kForward, kForward.addDays(1), kBack, kBack.addDays(1),
                                 kUpgrade.addDays(-1), kUpgrade, kBusy, kLast})
            ranges.push_back({day, day});
        return ranges;
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        // The first weeks as an earlier release wrote them: no summaries.
        for (const char *sql : {"drop trigger MONITOR_ITEM_TEMPOS", "drop trigger MONITOR_CARTAO_TEMPOS",
                                "drop table MONITOR_TEMPOS", "drop table MONITOR_TEMPOS_MUDANCA"})
            TestDatabases::Exec(Main(), QString::fromLatin1(sql));
        for (QDate day = kFirst; day < kUpgrade; day = day.addDays(1))
            Day(day);
        Write(made);
        Write(changes);
        // The changes' table as the release before made it, without the
        // kinds, one change noted (of a day outside the year, with no
        // rows): it counts as a done time.
        TestDatabases::Exec(Main(), QStringLiteral("create table MONITOR_TEMPOS_MUDANCA (DIA DATE NOT NULL, ESTACAO "
                                                   "INTEGER NOT NULL, HORA SMALLINT NOT NULL, PRODUTO VARCHAR(250), "
                                                   "SEGUNDOS INTEGER, ITENS INTEGER NOT NULL)"));
        TestDatabases::Exec(Main(), QStringLiteral("insert into MONITOR_TEMPOS_MUDANCA values ('%1', 1, 12, 'Pizza', "
                                                   "60, 1)")
                                        .arg(kLast.addDays(10).toString(Qt::ISODate)));
        CreateTimesSummaryTables(db->datasets); // as the next attach does
        QCOMPARE(TestDatabases::Rows(Main(), QStringLiteral("select TIPO from MONITOR_TEMPOS_MUDANCA")),
                 QStringList{"0"});
        // Then each day's cards come and get their day's summary before
        // the kitchen works on them: the triggers keep it from there.
        for (QDate day = kUpgrade; day <= kLast.addDays(-3); day = day.addDays(1))
            Day(day);
        ClockChanges();
        Write(made);
        BusyDay();
        QVERIFY(FoldTimesChanges(Main()) > 300); // a summary for each day
        Write(changes);
    }
    void cleanupTestCase() { db.reset(); }

    // The last days through the display's store, its clock fixed: shown,
    // items done and undone, bumped, recalled, bumped again.
    void storeActions()
    {
        FixedClock clock{QDateTime(kLast.addDays(-2), QTime(12, 0))};
        KitchenCardStore store(Main(), clock);
        store.Open();
        for (QDate day = kLast.addDays(-2); day <= kLast; day = day.addDays(1)) {
            for (int n = 0; n < 8; ++n) {
                clock.moment = QDateTime(day, QTime(12 + n, 7 * n));
                const int id = ++cards;
                TestDatabases::Exec(Main(), QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, "
                                                           "ESTACAO, CRIADO) values (%1, '%1', '000012', 'ANA', %2, "
                                                           "%3)")
                                                .arg(id)
                                                .arg(1 + n % 4)
                                                .arg(Stamp(day, (12 + n) * 3600 + 7 * n * 60)));
                for (int position = 1; position <= 2; ++position)
                    TestDatabases::Exec(Main(), QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, "
                                                               "PRODUTO) values (%1, %2, '1', '%3')")
                                                    .arg(id)
                                                    .arg(position)
                                                    .arg(kProducts[n % 3]));
                store.AnnounceNewCards();
                FoldTimesChanges(Main());
                const QStringList items =
                    TestDatabases::Rows(Main(),
                                        QStringLiteral("select ID from MONITOR_ITEM where CARTAO = %1 order by POSICAO")
                                            .arg(id));
                clock.moment = clock.moment.addSecs(120 + 60 * n);
                store.ToggleItemDone(items[0].toLongLong());
                clock.moment = clock.moment.addSecs(30);
                store.ToggleItemDone(items[1].toLongLong());
                if (n % 3 == 0)
                    store.ToggleItemDone(items[1].toLongLong()); // undone: the card is not ready
                clock.moment = clock.moment.addSecs(300);
                store.Bump(id);
                if (n % 4 == 1) {
                    clock.moment = clock.moment.addSecs(200);
                    store.Recall(id);
                    clock.moment = clock.moment.addSecs(100);
                    store.Bump(id);
                }
            }
        }
    }

    // Days without a summary get theirs from their rows; the changes since
    // go into their days'. Then every figure equals the rows' to the second.
    void summariesEqualTheRows()
    {
        OlderForm(kOlderForm);
        // One of them changed before the first fold: made from its rows too.
        TestDatabases::Exec(Main(), QStringLiteral("update MONITOR_ITEM set PRONTO = null where CARTAO in (select ID "
                                                   "from MONITOR_CARTAO where CRIADO >= '2018-05-10' and CRIADO < "
                                                   "'2018-05-11')"));
        const std::vector<QDate> missing = DaysToSummarize(Main());
        QCOMPARE(missing.size(), size_t(kFirst.daysTo(kUpgrade) + kOlderForm.daysInMonth()));
        QCOMPARE(missing.back(), kOlderForm.addMonths(1).addDays(-1));
        // The days with a summary: it and the changes pending since.
        const DateRange kept{kOlderForm.addMonths(1), kLast};
        QCOMPARE(Summarized(kept), FromRows(kept));
        FixedClock clock{QDateTime(kLast, QTime(23, 0))};
        TimesSummaryKeeper keeper(Main(), clock, 5, 120, {});
        QSignalSpy completed(&keeper, &TimesSummaryKeeper::Completed);
        keeper.Start();
        QVERIFY(completed.wait(60000));
        QCOMPARE(DaysToSummarize(Main()), std::vector<QDate>{});
        QCOMPARE(TestDatabases::Rows(Main(), QStringLiteral("select count(*) from MONITOR_TEMPOS_MUDANCA")),
                 QStringList{"0"});
        QVERIFY(TestDatabases::Rows(Main(), QStringLiteral("select count(*) from MONITOR_TEMPOS where DIA = '%1'")
                                                .arg(kBusy.toString(Qt::ISODate)))
                    .value(0)
                    .toInt()
                > 1);
        for (const DateRange &range : Ranges()) {
            const QStringList rows = FromRows(range);
            QVERIFY2(!rows.isEmpty(), qPrintable(range.first.toString(Qt::ISODate)));
            QCOMPARE(Summarized(range), rows);
        }
        // Changes not yet folded count at once, exactly once.
        TestDatabases::Exec(Main(), QStringLiteral("update MONITOR_ITEM set PRONTO = null where CARTAO in "
                                                   "(select ID from MONITOR_CARTAO where CRIADO < '2018-06-02')"));
        const DateRange year{kFirst, kLast};
        const QStringList rows = FromRows(year);
        QCOMPARE(rows.filter(QStringLiteral(" sent, ")).size(), 4); // every station's cards
        QVERIFY(rows.filter(QStringLiteral(" started, ")).size() > 40);
        QCOMPARE(Summarized(year), rows);
        QVERIFY(FoldTimesChanges(Main()) > 0);
        QCOMPARE(Summarized(year), FromRows(year));
    }

    // Pruning the rows leaves the figures as they were; the summaries of
    // days before those kept go.
    void summariesOutliveTheRows()
    {
        const DateRange year{kFirst, kLast};
        const QStringList before = FromRows(year);
        FixedClock clock{QDateTime(kLast, QTime(23, 0))};
        KitchenCardStore store(Main(), clock);
        while (store.RemoveHistory(QDateTime(QDate(2018, 12, 1), QTime(0, 0)), 500) > 0) {
        }
        QVERIFY(FromRows(year) != before);
        QCOMPARE(Summarized(year), before);
        QCOMPARE(RemoveTimesSummariesBefore(Main(), QDate(2018, 6, 1)), 92);
        QCOMPARE(Summarized({kFirst, QDate(2018, 5, 31)}), QStringList{});
        QVERIFY(!Summarized({QDate(2018, 6, 1), QDate(2018, 6, 30)}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTimesSummary)
#include "test_times_summary.moc"
