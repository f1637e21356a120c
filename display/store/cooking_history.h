#pragma once
// The items done lately, for the ready-time estimates
// (display/model/ready_estimates.h): station, product, when done and how
// long it cooked. Done as the times report counts it: the item marked done,
// else its card ready, else bumped; cooking from the item's start, else
// from the card's relay.
#include <QDateTime>
#include <QString>

#include <vector>

namespace vantro {

class Connection;

struct CookedItem {
    int station = 0;
    QString product;
    qint64 doneAt = 0;        // ms since the epoch
    qint64 cookingMillis = 0; // start (else relay) to done
};

// The items of cards relayed since `since`, done; throws DatabaseError.
std::vector<CookedItem> ReadCookedItems(Connection &connection, const QDateTime &since);

} // namespace vantro
