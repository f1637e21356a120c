#pragma once
// The items started on a kitchen screen ("em preparo") and done, for the
// times report's split of each station-hour into waiting and cooking
// (display/model/wait_and_cooking.h): what the times' summaries keep of them
// (display/store/times_summary.h), and what they are checked against.
//
// An item counts when it was started no sooner than its card's relay and
// done (its done time as display/store/item_times.h says) no sooner than
// its start (a clock set back leaves it out); its wait and its cooking are
// whole seconds (the milliseconds' floor), as the report shows minutes to
// the tenth rounded at whole seconds.
#include "display/store/item_times.h"

#include <vector>

namespace vantro {

class Query;

// Station and hour of day of its card's relay; relay to start, start to done.
struct StartedTime {
    int station = 0;
    int hour = 0;
    int waitSeconds = 0;
    int cookingSeconds = 0;
};

// The rule above as SQL on the columns or variables given: the seconds
// waited (`cooking` false) or cooked, an INTEGER, NULL when the item does
// not count.
QString StartedSecondsSql(bool cooking, const QString &relayed, const QString &started, const QString &done);

// The items relayed in the range that count; throws DatabaseError.
std::vector<StartedTime> ReadStartedTimes(Connection &connection, const DateRange &range);
// The same with a statement of the caller's transaction.
std::vector<StartedTime> ReadStartedTimes(Query &statement, const DateRange &range);

} // namespace vantro
