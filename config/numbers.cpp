#include "config/numbers.h"

#include "config/regional.h"
#include "config/text.h"

#include <QByteArray>
#include <cmath>

namespace vantro {
namespace {

// A finite double as the shortest decimal a person would have typed: at most
// 15 significant digits, value = 0.digits × 10^intDigits. Rounding works on
// these digits, so 2.675 rounds up although its binary value lies below.
struct Decimal {
    bool negative = false;
    QByteArray digits; // no trailing zeros; empty for zero
    int intDigits = 0; // digits before the point, may be negative or beyond digits

    explicit Decimal(double value)
    {
        negative = std::signbit(value);
        const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±x
        const qsizetype mark = e.indexOf('e');
        digits = e.left(1) + e.mid(2, mark - 2);
        intDigits = e.mid(mark + 1).toInt() + 1;
        while (digits.endsWith('0'))
            digits.chop(1);
    }

    bool IsZero() const { return digits.isEmpty(); }

    // Rounds to a number of fraction places, halves away from zero, and
    // returns every digit kept: at least one before the point, exactly
    // `places` after it.
    QByteArray Rounded(int places, int *wholeDigits) const
    {
        QByteArray all = digits;
        int whole = intDigits;
        if (whole < 1) {
            all.prepend(QByteArray(1 - whole, '0'));
            whole = 1;
        }
        const qsizetype keep = qsizetype(whole) + places;
        if (all.size() <= keep)
            all.append(QByteArray(keep + 1 - all.size(), '0'));
        const bool up = all[keep] >= '5';
        all.truncate(keep);
        for (qsizetype i = keep - 1; up && i >= 0; --i) {
            if (all[i] != '9') {
                ++all[i];
                break;
            }
            all[i] = '0';
            if (i == 0) {
                all.prepend('1');
                ++whole;
            }
        }
        *wholeDigits = whole;
        return all;
    }
};

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Signed(bool negative, const QByteArray &digits, bool nonZero)
{
    return (negative && nonZero ? QStringLiteral("-") : QString()) + QString::fromLatin1(digits);
}

} // namespace

ConversionError::ConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(text).toStdString())
{
}

QString FormatNumber(const QString &pattern, double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int places = int(fracPattern.count(QLatin1Char('0')) + fracPattern.count(QLatin1Char('#')));
    // Places up to the last '0' are always written; '#' places lose trailing zeros.
    const qsizetype required = fracPattern.lastIndexOf(QLatin1Char('0')) + 1;

    const Decimal decimal(value);
    int whole = 0;
    const QByteArray kept = decimal.Rounded(places, &whole);
    QByteArray intPart = kept.left(whole);
    while (intPart.startsWith('0'))
        intPart.remove(0, 1);
    const qsizetype minInt = intPattern.count(QLatin1Char('0'));
    if (intPart.size() < minInt)
        intPart.prepend(QByteArray(minInt - intPart.size(), '0'));
    QByteArray fraction = kept.mid(whole);
    while (fraction.size() > required && fraction.endsWith('0'))
        fraction.chop(1);

    const bool nonZero = kept.count('0') != kept.size();
    QString text = Signed(decimal.negative, intPart, nonZero);
    if (!fraction.isEmpty())
        text += Regional::DecimalSeparator() + QString::fromLatin1(fraction);
    return text;
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const Decimal decimal(value);
    if (decimal.IsZero())
        return QStringLiteral("0");
    const QByteArray &d = decimal.digits;
    const int whole = decimal.intDigits;
    QByteArray intPart;
    QByteArray fraction;
    if (whole <= 0) {
        intPart = "0";
        fraction = QByteArray(-whole, '0') + d;
    } else if (whole >= d.size()) {
        intPart = d + QByteArray(whole - d.size(), '0');
    } else {
        intPart = d.left(whole);
        fraction = d.mid(whole);
    }
    QString text = Signed(decimal.negative, intPart, true);
    if (!fraction.isEmpty())
        text += Regional::DecimalSeparator() + QString::fromLatin1(fraction);
    return text;
}

std::optional<double> TryReadNumber(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    QByteArray plain; // sign, digits and a point: the form toDouble takes
    if (begin < end && (text[begin] == QLatin1Char('+') || text[begin] == QLatin1Char('-')))
        plain += text[begin++].toLatin1();
    bool separatorSeen = false;
    bool digitSeen = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitSeen = true;
            plain += c.toLatin1();
        } else if (c == Regional::DecimalSeparator() && !separatorSeen) {
            separatorSeen = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!digitSeen || !ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

double ReadNumber(const QString &text)
{
    if (const auto number = TryReadNumber(text))
        return *number;
    throw ConversionError(text);
}

QString PadNumber(const QString &pattern, int width, double value)
{
    const QString number = FormatNumber(pattern, value);
    const int spaces = qBound(0, width - int(number.size()), 19);
    return RepeatChar(QStringLiteral(" "), spaces) + number;
}

QString DecimalText(double value)
{
    // Written like any receipt number, then the regional separator swapped
    // for the point that SQL expects.
    const QString text = FormatNumber(QStringLiteral("0.000"), value);
    if (!std::isfinite(value))
        return text;
    return text.chopped(4) + QLatin1Char('.') + text.right(3);
}

bool HasBit(long long value, long long bit)
{
    // Only the 14 option bits of weight 1 to 8192 are flags.
    const bool flagBit = bit >= 1 && bit <= 8192 && (bit & (bit - 1)) == 0;
    return value >= 0 && flagBit && (value & bit) != 0;
}

} // namespace vantro
