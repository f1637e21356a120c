#pragma once
// The items' times as the display's history holds them, for the kitchen's
// times report (display/model/kitchen_times.h sums them).
//
// An item is done at its own done time, else its card's ready time, else
// the time its card was bumped. Items never done (or done before they were
// relayed: a clock set back) count as items but have no time.
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vantro {

class Connection;

// Whole days, both included.
struct DateRange {
    QDate first;
    QDate last;
};

// One item as read: station, hour of day and product of its card's relay,
// and the milliseconds from relay to done when it was done.
struct ItemTime {
    int station = 0;
    int hour = 0;
    QString product;
    std::optional<qint64> millis;
};

// Reads the items relayed in the range; throws DatabaseError.
std::vector<ItemTime> ReadItemTimes(Connection &connection, const DateRange &range);

// A station's cards relayed in a range: sent to its screens, acknowledged
// by a screen that drew them, and put on paper for want of one (a card may
// be both: printed, then seen when a screen came back).
struct CardSightings {
    int station = 0;
    int sent = 0;
    int seen = 0;
    int onPaper = 0;
};

// Per station, in station order; throws DatabaseError.
std::vector<CardSightings> ReadCardSightings(Connection &connection, const DateRange &range);

} // namespace vantro
