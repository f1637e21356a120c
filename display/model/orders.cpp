/*
 * Groups stored cards into orders keyed by order number, table and waiter, and derives what the
 * boards show. It works out when each order became ready and when it was first rushed, each card's
 * progress, and the items still open. SortRushedFirst orders them for display by a time the caller
 * chooses. OpenItemsOf flattens the open items with their times in milliseconds.
 */
#include "display/model/orders.h"

#include <QHash>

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
    // A card done at 12:10 but bumped at 12:05 counts as ready since 12:05.
    if (card.readyAt && bumped)
        return std::min(*card.readyAt, *bumped);
    return card.readyAt ? card.readyAt : bumped;
}

std::optional<qint64> Millis(const std::optional<QDateTime> &moment)
{
    return moment ? std::optional(moment->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

QList<long long> Order::CardIds() const
{
    QList<long long> ids;
    for (const StoredCard &card : cards)
        ids << card.id;
    return ids;
}

OrderHead Order::Head() const
{
    const StoredCard &first = First();
    return {first.orderNumber, first.table, first.waiter, first.relayedAt, CardIds(), rushedSince};
}

std::vector<Order> GroupOrders(const std::vector<StoredCard> &cards)
{
    std::vector<Order> orders;
    QHash<QString, size_t> index;
    for (const StoredCard &card : cards) {
        // A NUL separator keeps the parts apart, so order "1" at table "23" and order "12" at
        // table "3" get different keys.
        const QString key = QStringList{card.orderNumber, card.table, card.waiter}.join(QChar(0));
        const std::optional<QDateTime> since = ReadySince(card);
        auto at = index.constFind(key);
        if (at == index.cend()) {
            at = index.insert(key, orders.size());
            orders.push_back({key, {}, since, std::nullopt});
        } else {
            std::optional<QDateTime> &ready = orders[*at].readySince;
            // An order is ready only when all its cards are, keeping the latest ready time. Once
            // any card is not ready, the order stays not ready for the rest of the grouping.
            ready = since && ready ? std::optional(std::max(*since, *ready)) : std::nullopt;
        }
        Order &order = orders[*at];
        // Cards keep their input order, and orders appear in the order their first card does.
        order.cards.push_back(card);
        // rushedSince keeps the earliest rush among the order's cards.
        if (card.rushedAt && (!order.rushedSince || *card.rushedAt < *order.rushedSince))
            order.rushedSince = card.rushedAt;
    }
    return orders;
}

CardProgress ProgressOf(const StoredCard &card)
{
    if (card.state == CardState::Bumped)
        return CardProgress::Bumped;
    if (card.readyAt)
        return CardProgress::Ready;
    // Any item past New makes the card Cooking; a card with no items stays Waiting.
    const bool begun = std::any_of(card.items.begin(), card.items.end(),
                                   [](const StoredItem &item) { return item.state != ItemState::New; });
    return begun ? CardProgress::Cooking : CardProgress::Waiting;
}

void SortRushedFirst(std::vector<Order> &orders, QDateTime (*since)(const Order &))
{
    // stable_sort keeps ties in their given order. Rushed orders come first, earliest rush first;
    // the rest, and equal rushes, go by since, earliest first.
    std::stable_sort(orders.begin(), orders.end(), [since](const Order &a, const Order &b) {
        if (a.rushedSince.has_value() != b.rushedSince.has_value())
            return a.rushedSince.has_value();
        if (a.rushedSince && *a.rushedSince != *b.rushedSince)
            return *a.rushedSince < *b.rushedSince;
        return since(a) < since(b);
    });
}

std::vector<OpenItem> OpenItemsOf(const std::vector<Order> &orders)
{
    std::vector<OpenItem> open;
    for (const Order &order : orders) {
        for (const StoredCard &card : order.cards) {
            // Bumped cards are skipped whole. On the other cards, each item not Done is listed
            // with the card's relay and rush times and the item's start, in ms since the epoch, or
            // none when unset.
            if (card.state == CardState::Bumped)
                continue;
            for (const StoredItem &item : card.items) {
                if (item.state != ItemState::Done)
                    open.push_back({order.key, card.station, item.product, card.relayedAt.toMSecsSinceEpoch(),
                                    Millis(card.rushedAt), Millis(item.startedAt)});
            }
        }
    }
    return open;
}

} // namespace vantro
