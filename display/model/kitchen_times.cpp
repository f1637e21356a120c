#include "display/model/kitchen_times.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace vantro {

namespace {

constexpr int kMaxDays = 366;

std::optional<QDate> IsoDate(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid() || text.size() != 10)
        return std::nullopt;
    return date;
}

// Items of one group, done or not, and the times of those done.
struct Group {
    int items = 0;
    std::vector<qint64> times;

    void Add(const ItemTime &item)
    {
        ++items;
        if (item.millis)
            times.push_back(*item.millis);
    }
    TimeFigures Figures()
    {
        TimeFigures figures{items, int(times.size()), 0, 0};
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            figures.medianMillis = NearestRank(times, 50);
            figures.p90Millis = NearestRank(times, 90);
        }
        return figures;
    }
};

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
    const bool chosen = query.hasQueryItem(QStringLiteral("de")) || query.hasQueryItem(QStringLiteral("ate"));
    if (chosen) {
        const auto first = IsoDate(query.queryItemValue(QStringLiteral("de")));
        const auto last = IsoDate(query.queryItemValue(QStringLiteral("ate")));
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
    return DateRange{today.addDays(1 - days), today};
}

qint64 NearestRank(const std::vector<qint64> &sorted, int percent)
{
    Q_ASSERT(!sorted.empty());
    const size_t rank = (size_t(percent) * sorted.size() + 99) / 100; // ceil(p/100 * n)
    return sorted[std::max<size_t>(rank, 1) - 1];
}

KitchenTimes SumKitchenTimes(const std::vector<ItemTime> &items, const DateRange &range)
{
    std::map<std::pair<int, int>, Group> hours;
    QHash<QString, Group> products;
    for (const ItemTime &item : items) {
        hours[{item.station, item.hour}].Add(item);
        products[item.product].Add(item);
    }
    KitchenTimes times{range, {}, {}, {}};
    for (auto &[key, group] : hours)
        times.hours.push_back({key.first, key.second, group.Figures()});
    for (auto product = products.begin(); product != products.end(); ++product) {
        if (int(product->times.size()) >= kSlowestMinimumTimed)
            times.slowest.push_back({product.key(), product->Figures()});
    }
    std::sort(times.slowest.begin(), times.slowest.end(), Slower);
    if (times.slowest.size() > size_t(kSlowestCount))
        times.slowest.resize(kSlowestCount);
    return times;
}

QString MinutesText(qint64 millis)
{
    // Tenths of a minute, halves rounded up, in whole numbers: no binary
    // fraction decides a figure.
    const qint64 tenths = (millis + 3000) / 6000;
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace vantro
