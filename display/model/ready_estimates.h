#pragma once
// When each open order will be ready, from the kitchen's own history.
//
// Per item: the median cooking time of its product at its station over the
// last 30 days, when at least 5 were done; else the median of everything
// done at that station; else nothing, and its order gets no estimate. A
// cooking time runs from the item's start ("em preparo") to done; an item
// never started counts from its relay, waiting included.
//
// Per station: the cooks (PortaMonitor.ini) work in parallel. Items being
// cooked keep a cook until their start plus median; the items not started
// follow in the station's order (rushed cards first, then by relay time),
// each to the cook free first, for its median. An order is ready when its
// last item is, across stations.
//
// Plain values: times are milliseconds since the epoch; no clock is read.
#include "display/store/cooking_history.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace vantro {

inline constexpr int kEstimateHistoryDays = 30;
inline constexpr int kEstimateMinimumDone = 5;

// Median cooking times per product and station, and per station.
class CookingTimes {
public:
    // The items done in the kEstimateHistoryDays before `now`.
    static CookingTimes FromHistory(const std::vector<CookedItem> &items, qint64 now);

    // None without enough history.
    std::optional<qint64> Median(int station, const QString &product) const;

private:
    QHash<QPair<int, QString>, qint64> products_;
    QHash<int, qint64> stations_;
};

// An item of an open card that is not done yet.
struct OpenItem {
    QString order; // the key of its order: items of one order share it
    int station = 0;
    QString product;
    qint64 queuedAt = 0;               // its card's relay
    std::optional<qint64> urgentSince; // its card rushed
    std::optional<qint64> startedAt;   // "em preparo" since
};

// Cooks per station 1 to 4 (index 0 for station 1); a station beyond the
// list has the last one's.
using StationCooks = std::vector<int>;

// Per order, when it will be ready; none without enough history.
using ReadyEstimates = QHash<QString, std::optional<qint64>>;

// The time each order with open items will be ready, or none when one of
// its items has no median. Orders with nothing open are not listed.
ReadyEstimates EstimateReadyTimes(const CookingTimes &times, const std::vector<OpenItem> &open,
                                  const StationCooks &cooks, qint64 now);

} // namespace vantro
