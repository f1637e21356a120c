#pragma once
// The pass board's orders (display/model/orders.h): the ready ones, and
// those still cooking with their estimates. An order is ready when each of
// its cards is bumped or has all its items done; it is ready since its last
// card became so. Rushed orders come first.
#include "display/model/orders.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vantro {

// Which orders a board shows.
struct PassBoardFilter {
    bool byWaiter = false;
    std::optional<QString> waiterName; // none: the waiter is unknown, nothing shown
};

struct ReadyItem {
    QString quantity;
    QString product;
    bool operator==(const ReadyItem &) const = default;
};

struct ReadyOrder {
    QString orderNumber;
    QString table;
    QString waiter;
    QDateTime readySince;
    QList<long long> cardIds;
    std::vector<ReadyItem> items; // of every card, in card order
    std::optional<QDateTime> rushedSince;
    bool operator==(const ReadyOrder &) const = default;
};

struct CookingOrder {
    OrderHead head;
    std::optional<qint64> readyEstimate; // ms since the epoch; none without enough history
    bool operator==(const CookingOrder &) const = default;
};

// Ready orders, rushed first, then oldest ready first.
std::vector<ReadyOrder> ReadyOrders(const std::vector<Order> &orders, const PassBoardFilter &filter = {});
// Orders not ready yet, rushed first, then oldest first.
std::vector<CookingOrder> CookingOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates,
                                        const PassBoardFilter &filter = {});

} // namespace vantro
