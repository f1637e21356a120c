#include "display/model/wait_and_cooking.h"

#include "display/model/kitchen_times.h"

#include <algorithm>
#include <map>

namespace vantro {

std::vector<StationSplit> SplitStartedTimes(const std::vector<StartedTime> &items)
{
    std::map<std::pair<int, int>, std::pair<std::vector<qint64>, std::vector<qint64>>> groups; // waits, cookings
    for (const StartedTime &item : items) {
        auto &[waits, cookings] = groups[{item.station, item.hour}];
        waits.push_back(item.waitMillis);
        cookings.push_back(item.cookingMillis);
    }
    std::vector<StationSplit> split;
    for (auto &[key, group] : groups) {
        auto &[waits, cookings] = group;
        std::sort(waits.begin(), waits.end());
        std::sort(cookings.begin(), cookings.end());
        split.push_back({key.first, key.second, int(waits.size()), NearestRank(waits, 50), NearestRank(waits, 90),
                         NearestRank(cookings, 50), NearestRank(cookings, 90)});
    }
    return split;
}

} // namespace vantro
