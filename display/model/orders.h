#pragma once
// The kitchen display's cards as orders: one order per order number, table
// and waiter, across every station; where each card stands; the items still
// to cook, for the estimates. Pure: the cards as KitchenCardStore gives them.
#include "display/model/ready_estimates.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace vantro {

struct Order {
    QString key;                    // number, table and waiter as one text
    std::vector<QJsonObject> cards; // in the cards' order
    qint64 readySince = 0;          // when its last card became ready; 0 while one is not
    qint64 urgentSince = 0;         // its earliest rush; 0: not rushed

    QString Text(const char *field) const; // of its first card
    bool Ready() const { return readySince != 0; }
    qint64 Relayed() const; // its first card's relay
    // "pedido", "mesa", "garcom", "urgente" and "cartoes" (ids), as the pages get them.
    QJsonObject Head() const;
};

// In the order of their first cards.
std::vector<Order> GroupOrders(const QJsonArray &cards);

// Where a card stands; its text as the pages name it.
enum class CardProgress { Waiting, Cooking, Ready, Bumped };
CardProgress ProgressOf(const QJsonObject &card);
QString ProgressText(CardProgress progress);

// Rushed orders first (earliest rush first), then by `since`.
void SortRushedFirst(std::vector<Order> &orders, qint64 (*since)(const Order &));

// The items of cards not bumped that are not done, for EstimateReadyTimes.
std::vector<OpenItem> OpenItemsOf(const std::vector<Order> &orders);

} // namespace vantro
