/*
 * Builds the expeditor's view from grouped orders. ExpoOrders sorts a copy with rushed orders
 * first, then by the first card's relay. It turns each order into a line holding its cards'
 * stations and progress, its merged allergies and any unseen alert. StationLoads counts each
 * station's cards that are not bumped and finds the oldest relay among them.
 */
#include "display/model/expo_board.h"

#include <map>

namespace vantro {

std::vector<ExpoOrder> ExpoOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates)
{
    std::vector<Order> sorted = orders;
    SortRushedFirst(sorted, [](const Order &order) { return order.First().relayedAt; });
    std::vector<ExpoOrder> expo;
    for (const Order &order : sorted) {
        const bool ready = order.readySince.has_value();
        // A ready order gets no estimate; any other order takes what estimates holds under its
        // key.
        ExpoOrder line{order.Head(), ready, ready ? std::nullopt : estimates.value(order.key), {}, {}, false};
        QStringList allergies;
        for (const StoredCard &card : order.cards) {
            line.stations.push_back({card.station, ProgressOf(card)});
            // Allergy words from all cards are kept once each, in the order first seen: "gluten,
            // nuts" then "nuts, milk" gives "gluten, nuts, milk".
            for (const QString &word : card.allergies.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                if (!allergies.contains(word))
                    allergies << word;
            }
            line.awaitsAcknowledgement = line.awaitsAcknowledgement || card.AwaitsAcknowledgement();
        }
        line.allergies = allergies.join(QStringLiteral(", "));
        expo.push_back(std::move(line));
    }
    return expo;
}

std::vector<StationLoad> StationLoads(const std::vector<Order> &orders)
{
    std::map<int, StationLoad> loads;
    for (const Order &order : orders) {
        for (const StoredCard &card : order.cards) {
            if (card.state == CardState::Bumped)
                continue;
            StationLoad &load = loads[card.station];
            load.station = card.station;
            // The first card at a station sets oldest unconditionally, since the default QDateTime
            // is no real time to compare against. Later cards replace it only when they are older.
            if (load.open++ == 0 || card.relayedAt < load.oldest)
                load.oldest = card.relayedAt;
        }
    }
    std::vector<StationLoad> stations;
    // std::map yields the stations in ascending order.
    for (const auto &[station, load] : loads)
        stations.push_back(load);
    return stations;
}

} // namespace vantro
