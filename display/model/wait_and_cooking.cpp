/*
 * Turns started-item totals into wait and cooking medians and 90th percentiles for each station
 * and hour. The row-by-row overload first folds the items into one DayTimes and TimesTotals, then
 * takes the same path.
 */
#include "display/model/wait_and_cooking.h"

#include "display/model/kitchen_times.h"

namespace vantro {

namespace {

qint64 AtRankMillis(const SecondTotals &times, int percent)
{
    // Seconds at the nearest rank, scaled to milliseconds.
    return qint64(times.AtRank(NearestRank(times.Count(), percent))) * 1000;
}

} // namespace

std::vector<StationSplit> SplitStartedTimes(const TimesTotals &totals)
{
    std::vector<StationSplit> split;
    for (const auto &[key, group] : totals.started) {
        // Groups with no started items are left out.
        if (group.wait.Count() > 0)
            split.push_back({key.first, key.second, group.wait.Count(), AtRankMillis(group.wait, 50),
                             AtRankMillis(group.wait, 90), AtRankMillis(group.cooking, 50),
                             AtRankMillis(group.cooking, 90)});
    }
    return split;
}

std::vector<StationSplit> SplitStartedTimes(const std::vector<StartedTime> &items)
{
    DayTimes all;
    for (const StartedTime &item : items)
        all.AddStarted(item.station, item.hour, item.waitSeconds, item.cookingSeconds, 1);
    TimesTotals totals;
    totals.Add(all);
    return SplitStartedTimes(totals);
}

} // namespace vantro
