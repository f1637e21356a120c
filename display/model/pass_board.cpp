/*
 * Splits grouped orders into the pass board's two lists. Chosen keeps the orders on one side of
 * the ready test that the filter shows, and sorts them rushed first. ReadyOrders then lists each
 * order's items across all its cards, and CookingOrders pairs each order's head with the estimate
 * stored under its key.
 */
#include "display/model/pass_board.h"

namespace vantro {

namespace {

bool Shown(const Order &order, const PassBoardFilter &filter)
{
    // With byWaiter off every order shows; with it on, only orders whose first card's waiter
    // equals the name, and none while the name is unknown.
    return !filter.byWaiter || (filter.waiterName && order.First().waiter == *filter.waiterName);
}

QDateTime ReadySince(const Order &order)
{
    // Chosen passes this only for ready orders, which always have readySince, so the invalid
    // default is not reached.
    return order.readySince.value_or(QDateTime());
}

QDateTime Relayed(const Order &order)
{
    return order.First().relayedAt;
}

std::vector<Order> Chosen(const std::vector<Order> &orders, const PassBoardFilter &filter, bool ready)
{
    std::vector<Order> chosen;
    for (const Order &order : orders) {
        if (order.readySince.has_value() == ready && Shown(order, filter))
            chosen.push_back(order);
    }
    SortRushedFirst(chosen, ready ? ReadySince : Relayed);
    return chosen;
}

} // namespace

std::vector<ReadyOrder> ReadyOrders(const std::vector<Order> &orders, const PassBoardFilter &filter)
{
    std::vector<ReadyOrder> ready;
    for (const Order &order : Chosen(orders, filter, true)) {
        const StoredCard &first = order.First();
        ReadyOrder shown{first.orderNumber, first.table, first.waiter,     *order.readySince,
                         order.CardIds(),   {},          order.rushedSince};
        for (const StoredCard &card : order.cards) {
            for (const StoredItem &item : card.items)
                shown.items.push_back({item.quantity, item.product});
        }
        ready.push_back(std::move(shown));
    }
    return ready;
}

std::vector<CookingOrder> CookingOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates,
                                        const PassBoardFilter &filter)
{
    std::vector<CookingOrder> cooking;
    // An order absent from the estimates gets none, since QHash::value gives a default optional.
    for (const Order &order : Chosen(orders, filter, false))
        cooking.push_back({order.Head(), estimates.value(order.key)});
    return cooking;
}

} // namespace vantro
