#pragma once
// The times report's split of each station-hour into waiting (relay to
// start) and cooking (start to done), over the items cooks marked "em
// preparo"; the rest of the report counts from the relay.
#include "display/store/started_times.h"
#include "display/store/times_summary.h"

#include <vector>

namespace vantro {

struct StationSplit {
    int station = 0;
    int hour = 0;
    long long items = 0;
    qint64 waitMedianMillis = 0; // whole seconds
    qint64 waitP90Millis = 0;
    qint64 cookingMedianMillis = 0;
    qint64 cookingP90Millis = 0;
};

// By station then hour; nearest-rank percentiles (kitchen_times.h).
std::vector<StationSplit> SplitStartedTimes(const TimesTotals &totals);
// The same of items read row by row.
std::vector<StationSplit> SplitStartedTimes(const std::vector<StartedTime> &items);

} // namespace vantro
