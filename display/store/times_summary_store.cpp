/*
 * Reads and writes the days' packed summaries, which are stored as parts of at most
 * kTimesPartBytes keyed by (DIA, PARTE), and the pending changes that the triggers insert as
 * signed item counts. Every public function runs in one snapshot transaction of its own. The
 * helpers join a day's parts (ReadPacked), sum its pending rows into DayTimes (ReadChanges) and
 * split packed bytes back into parts (WritePacked). Folding and rebuilding read, merge and rewrite
 * a day, then delete the changes they used before committing. ReadTimesTotals sums the packed days
 * and the pending rows from one snapshot.
 */
#include "display/store/times_summary_store.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/snapshot_transaction.h"
#include "display/store/display_log.h"
#include "display/store/started_times.h"
#include "display/store/times_summary_tables.h"

#include <map>
#include <set>

namespace vantro {

namespace {

QString Iso(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

DayTimes FromRows(Connection &connection, SnapshotTransaction &transaction, const QDate &day)
{
    Query rows(connection, transaction, QStringLiteral("Tempos"));
    return ReadRowTimes(rows, {day, day});
}

// The days' packed summaries in the range, each its parts joined.
std::map<QDate, QByteArray> ReadPacked(Connection &connection, SnapshotTransaction &transaction, const QDate &first,
                                       const QDate &last)
{
    Query parts(connection, transaction, QStringLiteral("TemposDia"));
    parts.KeepPrepared();
    // Ordered by day, then by part, so that the parts of each day are joined in the order they
    // were written.
    parts.Reopen(QStringLiteral("select DIA, DADOS from MONITOR_TEMPOS where DIA between ? and ? order by DIA, PARTE"),
                 {Iso(first), Iso(last)});
    std::map<QDate, QByteArray> days;
    for (; !parts.Eof(); parts.Next())
        days[parts.FieldByName(QStringLiteral("DIA")).Raw().toDate()] +=
            parts.FieldByName(QStringLiteral("DADOS")).Raw().toByteArray();
    return days;
}

// The pending changes in the range, by day.
std::map<QDate, DayTimes> ReadChanges(Connection &connection, SnapshotTransaction &transaction, const QDate &first,
                                      const QDate &last)
{
    Query changes(connection, transaction, QStringLiteral("TemposMudanca"));
    changes.KeepPrepared();
    // Grouping on all six keys sums ITENS, so a -1 and a +1 that a trigger noted under the same
    // key cancel out before any DayTimes sees them.
    changes.Reopen(QStringLiteral("select DIA, TIPO, ESTACAO, HORA, PRODUTO, SEGUNDOS, sum(ITENS) as ITENS "
                                  "from MONITOR_TEMPOS_MUDANCA where DIA between ? and ? group by 1, 2, 3, 4, 5, 6"),
                   {Iso(first), Iso(last)});
    std::map<QDate, DayTimes> days;
    for (; !changes.Eof(); changes.Next()) {
        const auto field = [&changes](const char *name) { return changes.FieldByName(QString::fromLatin1(name)); };
        const Field secondsField = field("SEGUNDOS");
        // A null SEGUNDOS stands for an item not done; the card kinds always carry null seconds.
        const std::optional<int> seconds = secondsField.IsNull() ? std::nullopt
                                                                 : std::optional<int>(int(secondsField.AsInteger()));
        const std::pair<int, int> hour{int(field("ESTACAO").AsInteger()), int(field("HORA").AsInteger())};
        const long long items = field("ITENS").AsInteger();
        DayTimes &day = days[field("DIA").Raw().toDate()];
        // Done rows feed both the station-hour groups and the product groups through
        // DayTimes::Add. The card kinds keep only the station and leave their HORA unused.
        switch (TimesChange(field("TIPO").AsInteger())) {
        case TimesChange::Done:
            day.Add(hour.first, hour.second, field("PRODUTO").AsText(), seconds, items);
            break;
        case TimesChange::Wait:
            AddItems(day.started[hour].wait, seconds, items);
            break;
        case TimesChange::Cooking:
            AddItems(day.started[hour].cooking, seconds, items);
            break;
        case TimesChange::Sent:
            day.cards[hour.first].sent += items;
            break;
        case TimesChange::Seen:
            day.cards[hour.first].seen += items;
            break;
        case TimesChange::OnPaper:
            day.cards[hour.first].onPaper += items;
            break;
        }
    }
    return days;
}

void WritePacked(Connection &connection, SnapshotTransaction &transaction, const QDate &day, const QByteArray &bytes)
{
    Query write(connection, transaction, QStringLiteral("TemposDia"));
    write.KeepPrepared();
    int part = 0;
    // The loop always writes part 0, even for empty bytes, and DaysToSummarize and
    // RemoveTimesSummariesBefore rely on that. With bytes of two and a half parts, parts 0 to 2
    // are written and part ends at 3.
    for (qsizetype at = 0; at < bytes.size() || part == 0; at += kTimesPartBytes, ++part)
        write.Run(QStringLiteral("update or insert into MONITOR_TEMPOS (DIA, PARTE, DADOS) values (?, ?, ?) "
                                 "matching (DIA, PARTE)"),
                  {Iso(day), part, bytes.mid(at, kTimesPartBytes)});
    // Removes any parts above the last one written, left over from a longer earlier summary of the
    // day.
    write.Run(QStringLiteral("delete from MONITOR_TEMPOS where DIA = ? and PARTE >= ?"), {Iso(day), part});
}

// Every day from the first to the last one that may hold anything.
const QDate kEarliest(1900, 1, 1);
// Used as the range when folding, so every pending change is read whatever its day.
const QDate kLatest(9999, 12, 31);

} // namespace

DayTimes ReadRowTimes(Query &statement, const DateRange &range)
{
    DayTimes times;
    for (const ItemTime &item : ReadItemTimes(statement, range))
        times.Add(item.station, item.hour, item.product, item.seconds, 1);
    for (const StartedTime &item : ReadStartedTimes(statement, range))
        times.AddStarted(item.station, item.hour, item.waitSeconds, item.cookingSeconds, 1);
    // Card counts are set from each station's sighting totals rather than added to.
    for (const CardSightings &station : ReadCardSightings(statement, range))
        times.cards[station.station] = {station.sent, station.seen, station.onPaper};
    return times;
}

std::vector<QDate> DaysToSummarize(Connection &connection)
{
    SnapshotTransaction transaction(connection, SnapshotTransaction::Access::Read);
    Query days(connection, transaction, QStringLiteral("TemposDias"));
    // Every day that has a card, by the card's creation date, starts out as missing.
    days.Reopen(QStringLiteral("select distinct cast(CRIADO as date) as DIA from MONITOR_CARTAO"));
    std::set<QDate> missing;
    for (; !days.Eof(); days.Next())
        missing.insert(days.FieldByName(QStringLiteral("DIA")).Raw().toDate());
    // Only the first byte of part 0 is fetched and passed to IsCurrentPackedForm, without reading
    // whole summaries.
    days.Reopen(QStringLiteral("select DIA, substring(DADOS from 1 for 1) as FORMA from MONITOR_TEMPOS where "
                               "PARTE = 0"));
    for (; !days.Eof(); days.Next()) {
        if (IsCurrentPackedForm(days.FieldByName(QStringLiteral("FORMA")).Raw().toByteArray()))
            missing.erase(days.FieldByName(QStringLiteral("DIA")).Raw().toDate());
    }
    // The set is ordered by date, so the days come oldest first. Summaries whose day has no card
    // rows were never in the set.
    return {missing.begin(), missing.end()};
}

void RebuildDaySummary(Connection &connection, const QDate &day)
{
    SnapshotTransaction transaction(connection, SnapshotTransaction::Access::Write);
    // The rows read in this snapshot already hold what the day's pending changes note, so those
    // changes are deleted in the same transaction.
    WritePacked(connection, transaction, day, PackDayTimes(FromRows(connection, transaction, day)));
    Query(connection, transaction, QStringLiteral("TemposMudanca"))
        .Run(QStringLiteral("delete from MONITOR_TEMPOS_MUDANCA where DIA = ?"), {Iso(day)});
    transaction.Commit();
}

int FoldTimesChanges(Connection &connection)
{
    SnapshotTransaction transaction(connection, SnapshotTransaction::Access::Write);
    std::map<QDate, DayTimes> changes = ReadChanges(connection, transaction, kEarliest, kLatest);
    if (changes.empty())
        return 0;
    int folded = 0;
    for (auto &[day, added] : changes) {
        // The range is a single day, so the map holds this day's joined bytes or nothing.
        const std::map<QDate, QByteArray> packed = ReadPacked(connection, transaction, day, day);
        std::optional<UnpackedDay> summary;
        if (!packed.empty()) {
            summary = UnpackDayTimes(packed.begin()->second);
            // An unreadable summary is treated as none, and the day is made from its rows.
            if (!summary)
                qCWarning(DisplayLog()).noquote()
                    << "resumo de tempos de" << Iso(day) << "ilegível: refeito dos cartões";
        }
        DayTimes times;
        // Only a readable summary of the current form has the changes added on top of it.
        if (summary && summary->complete) {
            times = std::move(summary->times);
            times.Add(added);
        } else {
            // No summary, or one of the older form: from the rows while
            // they are there.
            times = FromRows(connection, transaction, day);
            if (times.hours.empty()) { // its rows are gone: what was kept and what changed is all there is
                // An older-form summary keeps its times, and the changes are added to them; with
                // no summary at all, the changes alone make up the day.
                times = summary ? std::move(summary->times) : DayTimes{};
                times.Add(added);
            }
        }
        // Whichever path was taken, the day's parts are rewritten from the merged times.
        WritePacked(connection, transaction, day, PackDayTimes(times));
        ++folded;
    }
    // The snapshot's changes, those committed since stay for the next fold.
    Query(connection, transaction, QStringLiteral("TemposMudanca"))
        .Run(QStringLiteral("delete from MONITOR_TEMPOS_MUDANCA"));
    transaction.Commit();
    return folded;
}

TimesTotals ReadTimesTotals(Connection &connection, const DateRange &range)
{
    SnapshotTransaction transaction(connection, SnapshotTransaction::Access::Read);
    TimesTotals totals;
    for (const auto &[day, bytes] : ReadPacked(connection, transaction, range.first, range.last)) {
        // An unreadable day is left out of the totals, and the remaining days are still summed.
        if (!totals.AddPacked(bytes))
            qCWarning(DisplayLog()).noquote() << "resumo de tempos de" << Iso(day) << "ilegível: fora do relatório";
    }
    // Pending changes from the same snapshot are added, since they are not yet folded into any
    // summary.
    for (const auto &[day, changes] : ReadChanges(connection, transaction, range.first, range.last))
        totals.Add(changes);
    return totals;
}

int RemoveTimesSummariesBefore(Connection &connection, const QDate &first)
{
    SnapshotTransaction transaction(connection, SnapshotTransaction::Access::Write);
    Query remove(connection, transaction, QStringLiteral("TemposDia"));
    // Part 0 is deleted on its own first. The key (DIA, PARTE) allows only one part 0 per day, so
    // the rows counted are the days removed.
    remove.SetSql(QStringLiteral("delete from MONITOR_TEMPOS where DIA < ? and PARTE = 0"));
    remove.Bind({Iso(first)});
    const int days = int(remove.ExecuteCountingRows());
    // Then come the other parts, and the pending changes of those days, which a later fold would
    // otherwise turn back into summaries of days no longer kept.
    remove.Run(QStringLiteral("delete from MONITOR_TEMPOS where DIA < ?"), {Iso(first)});
    remove.Run(QStringLiteral("delete from MONITOR_TEMPOS_MUDANCA where DIA < ?"), {Iso(first)});
    transaction.Commit();
    return days;
}

} // namespace vantro
