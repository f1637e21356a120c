#pragma once
// The pass board's orders (display/model/orders.h): the ready ones, and
// those still cooking with their estimates. An order is ready when each of
// its cards is bumped or has all its items done; it is ready since its last
// card became so. Rushed orders come first.
#include "display/model/orders.h"

#include <QJsonArray>
#include <QString>

#include <optional>

namespace vantro {

// Which orders a board shows.
struct PassBoardFilter {
    bool byWaiter = false;
    std::optional<QString> waiterName; // none: the waiter is unknown, nothing shown
};

// Ready orders, rushed first, then oldest ready first: each with "pedido",
// "mesa", "garcom", "pronto" (ms since the epoch), "urgente" (a rush, ms;
// 0 for none), "cartoes" (ids) and "itens" (quant and produto of every card,
// in card order).
QJsonArray ReadyOrders(const std::vector<Order> &orders, const PassBoardFilter &filter = {});
// Orders not ready yet, rushed first, then oldest first: "pedido", "mesa",
// "garcom", "criado", "urgente", "cartoes" and "estimativa" (when it will be
// ready, ms; null without enough history).
QJsonArray CookingOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates,
                         const PassBoardFilter &filter = {});

} // namespace vantro
