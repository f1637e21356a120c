#pragma once
// The kitchen's times summaries in the main database (their tables:
// display/store/times_summary_tables.h). A day's summary is made from its
// rows once, when it has none (an upgrade, a new day); after that the
// changes the triggers note are added to it now and then (Fold). Each step
// is one snapshot transaction, so a reader sees every change once: in a
// day's summary or still pending, never both. Throw DatabaseError.
#include "display/store/item_times.h"
#include "display/store/times_summary.h"

#include <QDate>

#include <vector>

namespace vantro {

class Connection;
class Query;

// The range's rows summed as a day's summary is (each part as its rows
// reader reads it: display/store/item_times.h, started_times.h).
DayTimes ReadRowTimes(Query &statement, const DateRange &range);

// Days with rows of history and no summary, or one of an older form (made
// before started items and cards were kept), oldest first.
std::vector<QDate> DaysToSummarize(Connection &connection);

// The day's summary made afresh from its rows; its pending changes go.
void RebuildDaySummary(Connection &connection, const QDate &day);

// Adds the pending changes to their days' summaries, a day without one made
// from its rows (or, its rows gone, from the changes); how many days'
// summaries changed.
int FoldTimesChanges(Connection &connection);

// The range's totals, summaries and pending changes as of one moment.
TimesTotals ReadTimesTotals(Connection &connection, const DateRange &range);

// Removes the summaries and changes of the days before `first`; how many
// days' summaries went.
int RemoveTimesSummariesBefore(Connection &connection, const QDate &first);

} // namespace vantro
