#include "print/layout.h"

#include "config/text.h"

#include <cmath>

namespace vantro {
namespace {

constexpr int kColumn = 34;
const QString kColumnGap = QStringLiteral("  ");

// Label or description padded into its column, cut so that the value keeps
// its full width, then the gap and the value.
QString Columns(const QString &left, const QString &value)
{
    return PadRight(left, kColumn - int(value.size())) + kColumnGap + value;
}

} // namespace

QString LabelValueLine(const QString &label, const QString &value)
{
    return Columns(Trimmed(label), Trimmed(value));
}

QString ItemLine(const QString &description, const QString &quantity, const QString &unitPrice, const QString &total)
{
    const QString price = PadNumber(QStringLiteral("0.00"), 7, ReadNumber(unitPrice));
    const QString sum = PadNumber(QStringLiteral("0.00"), 8, ReadNumber(total));
    const double count = ReadNumber(Trimmed(quantity));
    const QString countText = FormatNumber(count == std::trunc(count) ? QStringLiteral("0") : QStringLiteral("0.###"),
                                           count);
    return Columns(Trimmed(description), countText + price + sum);
}

} // namespace vantro
