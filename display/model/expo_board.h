#pragma once
// The expeditor's screen (/expo): every open order across stations, where
// each station stands with it, its estimate, and each station's load.
#include "display/model/orders.h"

#include <vector>

namespace vantro {

struct ExpoStation {
    int station = 0;
    CardProgress progress = CardProgress::Waiting;
    bool operator==(const ExpoStation &) const = default;
};

struct ExpoOrder {
    OrderHead head;
    bool ready = false;                  // every station done
    std::optional<qint64> readyEstimate; // ms since the epoch; none when ready or without enough history
    std::vector<ExpoStation> stations;   // one per card, in card order
    QString allergies;                   // the allergy words of its cards; empty for none
    bool awaitsAcknowledgement = false;  // a card's alert no cook has seen yet
    bool operator==(const ExpoOrder &) const = default;
};

struct StationLoad {
    int station = 0;
    int open = 0;     // cards not bumped
    QDateTime oldest; // the oldest one's relay
    bool operator==(const StationLoad &) const = default;
};

// Every order not delivered, rushed first, then oldest first; the expeditor
// sees its allergies too, and whether a cook has seen them.
std::vector<ExpoOrder> ExpoOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates);
// Each station with cards not bumped, by station.
std::vector<StationLoad> StationLoads(const std::vector<Order> &orders);

} // namespace vantro
