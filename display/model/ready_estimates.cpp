/*
 * Builds median cooking times from history, then plays out each station's cooks to forecast when
 * open orders finish. FromHistory keeps items done in the window before now and groups their
 * durations by station and product, and by station alone. It keeps a median only for groups large
 * enough. EstimateReadyTimes lets started items hold cooks first, then hands unstarted ones to the
 * cook free soonest; an order takes its latest item.
 */
#include "display/model/ready_estimates.h"

#include "display/model/kitchen_times.h"

#include <algorithm>
#include <map>

namespace vantro {

namespace {

constexpr qint64 kDayMillis = 24 * 3600 * 1000LL;

std::optional<qint64> MedianOf(std::vector<qint64> &times)
{
    // Sorting works in place on the caller's list, which FromHistory does not use again.
    if (int(times.size()) < kEstimateMinimumDone)
        return std::nullopt;
    std::sort(times.begin(), times.end());
    return NearestRank(times, 50);
}

// The station's order of work: rushed cards first (earliest rush first),
// then by relay; items of one card stay together in their order.
bool Ahead(const OpenItem *a, const OpenItem *b)
{
    if (a->urgentSince.has_value() != b->urgentSince.has_value())
        return a->urgentSince.has_value();
    // Both rushed at different times: the earlier rush goes first; otherwise relay time decides.
    if (a->urgentSince && *a->urgentSince != *b->urgentSince)
        return *a->urgentSince < *b->urgentSince;
    return a->queuedAt < b->queuedAt;
}

int CooksAt(const StationCooks &cooks, int station)
{
    if (cooks.empty())
        return 1;
    // Station 1 reads index 0; a station past the list reads the last entry, one at 0 or below
    // reads the first, and a count under 1 becomes 1.
    return std::max(1, cooks[size_t(std::clamp(station - 1, 0, int(cooks.size()) - 1))]);
}

} // namespace

CookingTimes CookingTimes::FromHistory(const std::vector<CookedItem> &items, qint64 now)
{
    const qint64 since = now - kEstimateHistoryDays * kDayMillis;
    std::map<std::pair<int, QString>, std::vector<qint64>> products;
    std::map<int, std::vector<qint64>> stations;
    for (const CookedItem &item : items) {
        // Skips items done before the window or after now, and negative durations.
        if (item.doneAt < since || item.doneAt > now || item.cookingMillis < 0)
            continue;
        products[{item.station, item.product}].push_back(item.cookingMillis);
        stations[item.station].push_back(item.cookingMillis);
    }
    CookingTimes times;
    for (auto &[key, list] : products) {
        if (const std::optional<qint64> median = MedianOf(list))
            times.products_.insert({key.first, key.second}, *median);
    }
    for (auto &[station, list] : stations) {
        if (const std::optional<qint64> median = MedianOf(list))
            times.stations_.insert(station, *median);
    }
    return times;
}

std::optional<qint64> CookingTimes::Median(int station, const QString &product) const
{
    if (const auto found = products_.constFind({station, product}); found != products_.cend())
        return *found;
    if (const auto found = stations_.constFind(station); found != stations_.cend())
        return *found;
    return std::nullopt;
}

ReadyEstimates EstimateReadyTimes(const CookingTimes &times, const std::vector<OpenItem> &open,
                                  const StationCooks &cooks, qint64 now)
{
    std::map<int, std::vector<const OpenItem *>> stations;
    for (const OpenItem &item : open)
        stations[item.station].push_back(&item);
    ReadyEstimates ready;
    // The first item of an order sets its time and later ones keep the latest. Once any item has
    // no median the order stays none, because none is never replaced.
    const auto finish = [&ready](const OpenItem &item, std::optional<qint64> at) {
        auto order = ready.find(item.order);
        if (order == ready.end())
            ready.insert(item.order, at);
        else if (*order && at)
            *order = std::max(**order, *at);
        else
            *order = std::nullopt;
    };
    for (auto &[station, items] : stations) {
        // Stable, so a card's items, which share rush and relay, keep their given order.
        std::stable_sort(items.begin(), items.end(), Ahead);
        // When each cook is free next; items being cooked hold theirs first.
        std::vector<qint64> free(size_t(CooksAt(cooks, station)), now);
        // The cook free first takes the job and is busy until the later of its free time and from
        // plus millis. For example, with a cook free at 100 and a job from 50 for 30 ms, it stays
        // 100; from 90, it becomes 120.
        const auto take = [&free](qint64 from, qint64 millis) {
            const auto cook = std::min_element(free.begin(), free.end());
            *cook = std::max(*cook, from + millis);
            return *cook;
        };
        for (const OpenItem *item : items) {
            if (!item->startedAt)
                continue;
            const std::optional<qint64> median = times.Median(station, item->product);
            finish(*item, median ? std::optional(take(*item->startedAt, *median)) : std::nullopt);
        }
        for (const OpenItem *item : items) {
            if (item->startedAt)
                continue;
            const std::optional<qint64> median = times.Median(station, item->product);
            finish(*item,
                   median ? std::optional(take(*std::min_element(free.begin(), free.end()), *median)) : std::nullopt);
        }
    }
    for (auto order = ready.begin(); order != ready.end(); ++order) {
        // A started item past its median would be forecast in the past, so estimates are raised to
        // now.
        if (*order)
            **order = std::max(**order, now);
    }
    return ready;
}

} // namespace vantro
