#pragma once
// The kitchen's times over a range of days, from the display's history: per
// station and hour of day how many items came and how long they took from
// the relay to done, and the products that take longest. Plain values,
// summed without HTTP or SQL from the days' summaries
// (display/store/times_summary.h), to the second.
//
// Percentiles by nearest rank: the p-th percentile of n times sorted from
// the shortest is the one at position ceil(p/100 * n), counting from 1; so
// the median of 4 times is the 2nd, their 90th percentile the 4th. Every
// figure is a time that really happened.
#include "display/store/item_times.h"
#include "display/store/times_summary.h"

#include <QString>
#include <QUrlQuery>

#include <optional>
#include <vector>

namespace vantro {

// Today (no parameters, or dias=1), the last N days up to today (dias=N,
// 1 to 366), or chosen dates (de=YYYY-MM-DD&ate=YYYY-MM-DD) from
// kFirstReportDate to a year after today; empty when the query asks for
// something else.
inline const QDate kFirstReportDate{2000, 1, 1};
std::optional<DateRange> RangeFromQuery(const QUrlQuery &query, const QDate &today);

struct TimeFigures {
    long long items = 0;     // all items, done or not
    long long timed = 0;     // items with a time
    qint64 medianMillis = 0; // whole seconds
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
    std::vector<StationHour> hours;       // by station then hour; only hours with items
    std::vector<ProductTimes> slowest;    // slowest median first
    std::vector<CardSightings> sightings; // stations that had cards sent to their screens
};

// The slowest products table: this many at most, each with at least
// kSlowestMinimumTimed timed items (one slow plate says little).
constexpr int kSlowestCount = 10;
constexpr int kSlowestMinimumTimed = 3;

// The position of nearest rank `percent` among `count` times (at least 1).
long long NearestRank(long long count, int percent);
// The value at nearest rank `percent` of `sorted` (shortest first, not empty).
qint64 NearestRank(const std::vector<qint64> &sorted, int percent);

KitchenTimes SumKitchenTimes(const TimesTotals &totals, const DateRange &range);
// The same of items read row by row.
KitchenTimes SumKitchenTimes(const std::vector<ItemTime> &items, const DateRange &range);

// Minutes with one decimal and a decimal comma, as the page and the CSV
// show them: 90,000 ms is "1,5".
QString MinutesText(qint64 millis);

} // namespace vantro
