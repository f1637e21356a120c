#pragma once
// Receipt text layout: fixed-width lines 36 columns wide, numbers written by
// pattern with the regional decimal separator, numbers for SQL statements and
// option bits. Pure functions.
#include <QString>
#include <optional>
#include <stdexcept>

namespace vantro {

// A number text that does not convert.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &text);
};

// Patterns "0", "#", "." : "0.00", "#0.00", "####0.00", "######0.00",
// "0.000", "0.###", "0.##", "000000". Halves are rounded away from zero on
// the shortest decimal form of the value (2.675 gives 2,68).
QString FormatNumber(const QString &pattern, double value);
// Regional separator, optional sign and surrounding blanks.
std::optional<double> TryReadNumber(const QString &text);
double ReadNumber(const QString &text); // raises ConversionError
// Shortest form with up to 15 significant digits, regional separator (1.5 -> "1,5").
QString NumberText(double value);

QString PadRight(const QString &text, int width);
QString RepeatChar(const QString &piece, int count);
QString PadNumber(const QString &pattern, int width, double value);
QString LabelValueLine(const QString &label, const QString &value);
// Raises ConversionError when the quantity, price or total is not a number text.
QString ItemLine(const QString &description, const QString &quantity, const QString &unitPrice, const QString &total);
QString DecimalText(double value);
// "S" when bit is one of the option weights 1, 2, 4 ... 8192 and is set in
// a non-negative value, otherwise "N".
QString HasBit(long long value, long long bit);

} // namespace vantro
