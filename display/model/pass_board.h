#pragma once
// The pass board's orders, from the kitchen display's cards: one order per
// order number, table and waiter, across every station. An order is ready
// when each of its cards is bumped or has all its items done; it is ready
// since its last card became so. Pure: the cards come from the store.
#include <QJsonArray>
#include <QString>

#include <optional>

namespace vantro {

// Which orders a board shows.
struct PassBoardFilter {
    bool byWaiter = false;
    std::optional<QString> waiterName; // none: the waiter is unknown, nothing shown
};

// Ready orders, oldest ready first: each with "pedido", "mesa", "garcom",
// "pronto" (ms since the epoch), "cartoes" (ids) and "itens" (quant and
// produto of every card, in card order). `cards` as KitchenCardStore gives them.
QJsonArray ReadyOrders(const QJsonArray &cards, const PassBoardFilter &filter = {});

} // namespace vantro
