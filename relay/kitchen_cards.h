#pragma once
// The kitchen display's card of a ticket group: written with the group's
// monitor rows, in the same transaction, so a card exists exactly when its
// items were relayed. One card per kitchen destination of the slot that is
// the kitchen monitor (its station, 1 to 4).
#include "config/routing.h"
#include "db/query.h"
#include "relay/handheld_rows.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace vantro {

struct KitchenCardItem {
    QString quantity; // "2", "0,5": as the ticket prints it
    QString product;
    QStringList complements;
    QString note; // as the phone wrote it; empty for none
};

struct KitchenCard {
    QString orderNumber;
    QString tableKey;
    QString waiter;
    QDateTime relayedAt;
    std::vector<KitchenCardItem> items;
};

// Stations (selectors 1 to 4) of a slot whose destination is the kitchen
// monitor: the first destination as read when the slot's turn began, slot
// 5's second as the routing holds it now.
std::vector<int> MonitorStations(int slot, const Destination &firstDestination, const Routing &routing);

// A group's item as the ticket shows it, with the complements read for it.
KitchenCardItem CardItemOf(const GroupRow &item, const QStringList &complements);

// Writes the card for each station with `statement`, inside the
// transaction its connection has open.
void WriteKitchenCards(Query &statement, const KitchenCard &card, const std::vector<int> &stations);

} // namespace vantro
