#include "display/model/pass_board.h"

#include <algorithm>

namespace vantro {

namespace {

// When the card became ready; none while it is not. A bumped card is ready
// since its items were done or it was bumped, whichever came first; a bump
// from before bump times were kept counts from its last change.
std::optional<QDateTime> ReadySince(const StoredCard &card)
{
    if (card.state != CardState::Bumped)
        return card.readyAt;
    const std::optional<QDateTime> bumped = card.bumpedAt ? card.bumpedAt : card.changedAt;
    if (card.readyAt && bumped)
        return std::min(*card.readyAt, *bumped);
    return card.readyAt ? card.readyAt : bumped;
}

struct Order {
    ReadyOrder shown;
    bool ready = true;
};

bool Shown(const StoredCard &card, const PassBoardFilter &filter)
{
    return !filter.byWaiter || (filter.waiterName && card.waiter == *filter.waiterName);
}

} // namespace

std::vector<ReadyOrder> ReadyOrders(const std::vector<StoredCard> &cards, const PassBoardFilter &filter)
{
    std::vector<Order> orders;
    for (const StoredCard &card : cards) {
        if (!Shown(card, filter))
            continue;
        auto order = std::find_if(orders.begin(), orders.end(), [&](const Order &o) {
            return o.shown.orderNumber == card.orderNumber && o.shown.table == card.table
                   && o.shown.waiter == card.waiter;
        });
        if (order == orders.end())
            order = orders.insert(orders.end(), Order{{card.orderNumber, card.table, card.waiter, {}, {}, {}}, true});
        const std::optional<QDateTime> since = ReadySince(card);
        order->ready = order->ready && since;
        if (since && (!order->shown.readySince.isValid() || *since > order->shown.readySince))
            order->shown.readySince = *since;
        order->shown.cardIds << card.id;
        for (const StoredItem &item : card.items)
            order->shown.items.push_back({item.quantity, item.product});
    }
    std::erase_if(orders, [](const Order &order) { return !order.ready; });
    std::stable_sort(orders.begin(), orders.end(),
                     [](const Order &a, const Order &b) { return a.shown.readySince < b.shown.readySince; });
    std::vector<ReadyOrder> ready;
    for (Order &order : orders)
        ready.push_back(std::move(order.shown));
    return ready;
}

} // namespace vantro
