#pragma once
// The items started on a kitchen screen ("em preparo") and done, for the
// times report's split of each station-hour into waiting and cooking
// (display/model/wait_and_cooking.h).
#include "display/store/item_times.h"

#include <vector>

namespace vantro {

// Station and hour of day of its card's relay; relay to start, start to done.
struct StartedTime {
    int station = 0;
    int hour = 0;
    qint64 waitMillis = 0;
    qint64 cookingMillis = 0;
};

// The items relayed in the range that were started before they were done
// (a start after done, from a clock set back, is left out); throws DatabaseError.
std::vector<StartedTime> ReadStartedTimes(Connection &connection, const DateRange &range);

} // namespace vantro
