#pragma once
// The kitchen display's cards as orders: one order per order number, table
// and waiter, across every station; where each card stands; the items still
// to cook, for the estimates. Pure: the cards come from the store.
#include "config/text_table.h"
#include "display/model/ready_estimates.h"
#include "display/store/card_rows.h"

#include <QList>

#include <optional>
#include <vector>

namespace vantro {

// What every board says of an order first.
struct OrderHead {
    QString orderNumber;
    QString table;
    QString waiter;
    QDateTime relayedAt; // its first card's
    QList<long long> cardIds;
    std::optional<QDateTime> rushedSince;
    bool operator==(const OrderHead &) const = default;
};

struct Order {
    QString key;                          // number, table and waiter as one text
    std::vector<StoredCard> cards;        // in the cards' order
    std::optional<QDateTime> readySince;  // when its last card became ready; none while one is not
    std::optional<QDateTime> rushedSince; // its earliest rush; none: not rushed

    const StoredCard &First() const { return cards.front(); }
    QList<long long> CardIds() const;
    OrderHead Head() const;
};

// In the order of their first cards.
std::vector<Order> GroupOrders(const std::vector<StoredCard> &cards);

// Where a card stands, with its word on the pages.
enum class CardProgress { Waiting, Cooking, Ready, Bumped };
inline constexpr TextTable<CardProgress, 4> kCardProgress{{{
    {CardProgress::Waiting, "aguardando"},
    {CardProgress::Cooking, "preparo"},
    {CardProgress::Ready, "pronto"},
    {CardProgress::Bumped, "baixado"},
}}};
CardProgress ProgressOf(const StoredCard &card);

// Rushed orders first (earliest rush first), then by `since`.
void SortRushedFirst(std::vector<Order> &orders, QDateTime (*since)(const Order &));

// The items of cards not bumped that are not done, for EstimateReadyTimes.
std::vector<OpenItem> OpenItemsOf(const std::vector<Order> &orders);

} // namespace vantro
