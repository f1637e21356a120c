/*
 * Turns a bill's items into receipt lines kept sorted by merge key. When merging is on, an item
 * whose key matches an earlier mergeable line adds its quantity to that line. Otherwise the item
 * is inserted as a new line with its code and name cut to the receipt's widths.
 */
#include "bill/item_grouping.h"

#include "config/numbers.h"
#include "config/text.h"

#include <algorithm>

namespace vantro {

namespace {

constexpr qsizetype kKeyWidth = 60;
constexpr qsizetype kCodeWidth = 14;
constexpr qsizetype kNameWidth = 30;

struct Line {
    QString key; // the merge key's first 60 characters, which order the lines
    bool mergeable = false;
    BillItem item;
};

} // namespace

bool MergesEqualItems(long long scc5)
{
    return HasBit(scc5, 2048);
}

QString MergeKey(const BillItem &item)
{
    return Trimmed(item.code) + QLatin1Char(' ') + item.name + QLatin1Char(' ')
           + PadNumber(QStringLiteral("####0.00"), 8, item.price);
}

std::vector<BillItem> GroupBillItems(const std::vector<BillItem> &items, bool mergeEqualItems)
{
    std::vector<Line> lines;
    for (const BillItem &item : items) {
        const QString key = MergeKey(item);
        // The stored key is cut to 60 characters, so a longer key could match a different price.
        // Such items always get their own line.
        const bool mergeable = mergeEqualItems && key.size() <= kKeyWidth;
        // Only mergeable lines are searched, and their stored key is uncut, so comparing with the
        // full key is exact. For example, 1023 PIZZA CALABRESA 35,00 with quantities 1 and 2
        // becomes one line with quantity 3.
        const auto equal = std::find_if(lines.begin(), lines.end(),
                                        [&](const Line &line) { return line.mergeable && line.key == key; });
        if (mergeable && equal != lines.end()) {
            equal->item.quantity += item.quantity;
            continue;
        }
        // The code and name are cut only after the key is built. Names that differ only past 30
        // characters therefore never merge.
        Line line{key.left(kKeyWidth),
                  mergeable,
                  {item.code.left(kCodeWidth), item.name.left(kNameWidth), item.price, item.quantity}};
        // upper_bound places the new line after every equal key, so items with equal keys keep
        // their arrival order.
        const auto at = std::upper_bound(lines.begin(), lines.end(), line.key,
                                         [](const QString &newKey, const Line &other) { return newKey < other.key; });
        lines.insert(at, std::move(line));
    }
    std::vector<BillItem> grouped;
    grouped.reserve(lines.size());
    for (Line &line : lines)
        grouped.push_back(std::move(line.item));
    return grouped;
}

} // namespace vantro
