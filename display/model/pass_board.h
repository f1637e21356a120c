#pragma once
// The pass board's orders, from the kitchen display's cards: one order per
// order number, table and waiter, across every station. An order is ready
// when each of its cards is bumped or has all its items done; it is ready
// since its last card became so. Pure: the cards come from the store.
#include "display/store/card_rows.h"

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
    bool operator==(const ReadyOrder &) const = default;
};

// Ready orders, oldest ready first.
std::vector<ReadyOrder> ReadyOrders(const std::vector<StoredCard> &cards, const PassBoardFilter &filter = {});

} // namespace vantro
