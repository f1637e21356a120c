/*
 * Turns a query's de/ate or dias parameters into a range of days, and sums stored item times into
 * KitchenTimes. For each station and hour it gives item counts and nearest-rank medians and 90th
 * percentiles; it also ranks the slowest products and collects per-station card sightings. The
 * row-by-row overload folds its items into one DayTimes and TimesTotals and then reuses the totals
 * path, so both overloads give the same figures.
 */
#include "display/model/kitchen_times.h"

#include <algorithm>
#include <map>

namespace vantro {

namespace {

constexpr int kMaxDays = 366;

std::optional<QDate> IsoDate(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // Only text of exactly ten characters, YYYY-MM-DD, is accepted, even when Qt would parse some
    // other form.
    if (!date.isValid() || text.size() != 10)
        return std::nullopt;
    return date;
}

TimeFigures Figures(const GroupTotals &group)
{
    // The median and p90 stay 0 when no item was timed. The times are whole seconds, turned into
    // milliseconds.
    TimeFigures figures{group.items, group.done.Count(), 0, 0};
    if (figures.timed > 0) {
        figures.medianMillis = qint64(group.done.AtRank(NearestRank(figures.timed, 50))) * 1000;
        figures.p90Millis = qint64(group.done.AtRank(NearestRank(figures.timed, 90))) * 1000;
    }
    return figures;
}

// Sorts by median, then by p90, both longest first, then by product name, so equal times always
// sort the same way.
bool Slower(const ProductTimes &a, const ProductTimes &b)
{
    if (a.figures.medianMillis != b.figures.medianMillis)
        return a.figures.medianMillis > b.figures.medianMillis;
    if (a.figures.p90Millis != b.figures.p90Millis)
        return a.figures.p90Millis > b.figures.p90Millis;
    return a.product < b.product;
}

} // namespace

std::optional<DateRange> RangeFromQuery(const QUrlQuery &query, const QDate &today)
{
    // Either de or ate alone switches to chosen dates, and then both must be valid: de without ate
    // fails.
    const bool chosen = query.hasQueryItem(QStringLiteral("de")) || query.hasQueryItem(QStringLiteral("ate"));
    if (chosen) {
        const auto first = IsoDate(query.queryItemValue(QStringLiteral("de")));
        const auto last = IsoDate(query.queryItemValue(QStringLiteral("ate")));
        // A reversed pair, a date before kFirstReportDate, or a date more than a year after today
        // makes the whole query fail.
        if (!first || !last || *first > *last || *first < kFirstReportDate || *last > today.addYears(1))
            return std::nullopt;
        return DateRange{*first, *last};
    }
    if (!query.hasQueryItem(QStringLiteral("dias")))
        return DateRange{today, today};
    bool ok = false;
    const int days = query.queryItemValue(QStringLiteral("dias")).toInt(&ok);
    if (!ok || days < 1 || days > kMaxDays)
        return std::nullopt;
    // dias=N ends today and starts N-1 days earlier: dias=7 on the 10th covers the 4th to the
    // 10th.
    return DateRange{today.addDays(1 - days), today};
}

long long NearestRank(long long count, int percent)
{
    // An integer ceiling: p 90 with n 4 gives (360+99)/100 = 4, and p 50 with n 4 gives 2. With n
    // 0 the result is still 1.
    return std::max<long long>((percent * count + 99) / 100, 1); // ceil(p/100 * n)
}

qint64 NearestRank(const std::vector<qint64> &sorted, int percent)
{
    Q_ASSERT(!sorted.empty());
    // Ranks count from 1, so one is taken off to get the index.
    return sorted[size_t(NearestRank(qint64(sorted.size()), percent) - 1)];
}

KitchenTimes SumKitchenTimes(const TimesTotals &totals, const DateRange &range)
{
    KitchenTimes times{range, {}, {}, {}};
    for (const auto &[key, group] : totals.hours) {
        // Only hours that had items are kept; their timed count may still be 0.
        if (group.items > 0)
            times.hours.push_back({key.first, key.second, Figures(group)});
    }
    for (const auto &[product, group] : totals.products) {
        // Products with fewer than kSlowestMinimumTimed timed items are dropped before sorting,
        // then the list is cut to kSlowestCount.
        if (group.done.Count() >= kSlowestMinimumTimed)
            times.slowest.push_back({product, Figures(group)});
    }
    std::sort(times.slowest.begin(), times.slowest.end(), Slower);
    if (times.slowest.size() > size_t(kSlowestCount))
        times.slowest.resize(kSlowestCount);
    for (const auto &[station, cards] : totals.cards) {
        if (cards.sent > 0)
            times.sightings.push_back({station, int(cards.sent), int(cards.seen), int(cards.onPaper)});
    }
    return times;
}

KitchenTimes SumKitchenTimes(const std::vector<ItemTime> &items, const DateRange &range)
{
    DayTimes all;
    for (const ItemTime &item : items)
        all.Add(item.station, item.hour, item.product, item.seconds, 1);
    TimesTotals totals;
    totals.Add(all);
    return SumKitchenTimes(totals, range);
}

QString MinutesText(qint64 millis)
{
    // Tenths of a minute, halves rounded up, in whole numbers: no binary
    // fraction decides a figure.
    const qint64 tenths = (millis + 3000) / 6000;
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace vantro
