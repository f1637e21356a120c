#pragma once
// The kitchen's times over a range of days, from the display's history: per
// station and hour of day how many items came and how long they took from
// the relay to done, and the products that take longest. Plain values, read
// and summed without HTTP.
//
// An item is done at its own done time, else its card's ready time, else
// the time its card was bumped. Items never done (or done before they were
// relayed: a clock set back) count as items but have no time.
//
// Percentiles by nearest rank: the p-th percentile of n times sorted from
// the shortest is the one at position ceil(p/100 * n), counting from 1; so
// the median of 4 times is the 2nd, their 90th percentile the 4th. Every
// figure is a time that really happened.
#include <QDate>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <vector>

namespace vantro {

class Connection;

// Whole days, both included.
struct DateRange {
    QDate first;
    QDate last;
};

// Today (no parameters, or dias=1), the last N days up to today (dias=N,
// 1 to 366), or chosen dates (de=YYYY-MM-DD&ate=YYYY-MM-DD); empty when the
// query asks for something else.
std::optional<DateRange> RangeFromQuery(const QUrlQuery &query, const QDate &today);

// One item as read: station, hour of day and product of its card's relay,
// and the milliseconds from relay to done when it was done.
struct ItemTime {
    int station = 0;
    int hour = 0;
    QString product;
    std::optional<qint64> millis;
};

struct TimeFigures {
    int items = 0; // all items, done or not
    int timed = 0; // items with a time
    qint64 medianMillis = 0;
    qint64 p90Millis = 0;
};

struct StationHour {
    int station = 0;
    int hour = 0;
    TimeFigures figures;
};

struct ProductTimes {
    QString product;
    TimeFigures figures;
};

struct KitchenTimes {
    DateRange range;
    std::vector<StationHour> hours;    // by station then hour; only hours with items
    std::vector<ProductTimes> slowest; // slowest median first
};

// The slowest products table: this many at most, each with at least
// kSlowestMinimumTimed timed items (one slow plate says little).
constexpr int kSlowestCount = 10;
constexpr int kSlowestMinimumTimed = 3;

// The value at nearest rank `percent` of `sorted` (shortest first, not empty).
qint64 NearestRank(const std::vector<qint64> &sorted, int percent);

KitchenTimes SumKitchenTimes(const std::vector<ItemTime> &items, const DateRange &range);

// Reads the items relayed in the range; throws DatabaseError.
std::vector<ItemTime> ReadItemTimes(Connection &connection, const DateRange &range);

// Minutes with one decimal and a decimal comma, as the page and the CSV
// show them: 90,000 ms is "1,5".
QString MinutesText(qint64 millis);

} // namespace vantro
