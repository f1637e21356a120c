#pragma once
// The kitchen display's card of a ticket group: written with the group's
// monitor rows, in the same transaction, so a card exists exactly when its
// items were relayed. One card per station of the kitchen monitor (1 to 4).
#include "db/query.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace vantro {

struct KitchenCardItem {
    QString quantity; // "2", "0,5": as the ticket prints it
    QString product;
    QStringList complements;
    QString note;          // as the phone wrote it; empty for none
    QStringList allergies; // allergy words found in its note and complements
};

struct KitchenCard {
    QString orderNumber;
    QString tableKey;
    QString waiter;
    QDateTime relayedAt;
    std::vector<KitchenCardItem> items;
};

// Writes the card for each station with `inTransaction`, a statement of the
// kitchen transaction that relays the card's items.
void WriteKitchenCards(Query &inTransaction, const KitchenCard &card, const std::vector<int> &stations);

} // namespace vantro
