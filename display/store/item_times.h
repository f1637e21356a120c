#pragma once
// The items' times as the display's history holds them, row by row: what
// the times' summaries are made of (display/store/times_summary_store.h),
// and what they are checked against.
//
// An item is done at its own done time, else its card's ready time, else
// the time its card was bumped; its time is the whole seconds from its
// card's relay to then (the milliseconds' floor). Items never done (or done
// before they were relayed: a clock set back) count as items but have no
// time. An item belongs to the day, station and hour of its card's relay,
// as the relay time is stored (the clock's date and hour).
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vantro {

class Connection;
class Query;

// Whole days, both included.
struct DateRange {
    QDate first;
    QDate last;
};

// One item as read: station, hour of day and product of its card's relay,
// and its seconds from relay to done when it was done.
struct ItemTime {
    int station = 0;
    int hour = 0;
    QString product;
    std::optional<int> seconds;
};

// The rule above as SQL, on the columns or variables given: an INTEGER,
// NULL for no time.
QString SecondsToDoneSql(const QString &itemDone, const QString &cardReady, const QString &cardBumped,
                         const QString &relayed);

// Reads the items relayed in the range; throws DatabaseError.
std::vector<ItemTime> ReadItemTimes(Connection &connection, const DateRange &range);
// The same with a statement of the caller's transaction.
std::vector<ItemTime> ReadItemTimes(Query &statement, const DateRange &range);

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
// The same with a statement of the caller's transaction.
std::vector<CardSightings> ReadCardSightings(Query &statement, const DateRange &range);

} // namespace vantro
