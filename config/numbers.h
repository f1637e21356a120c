#pragma once
// Numbers as people and the back office write them: read and written with
// the regional decimal separator, by pattern, right-aligned, as SQL decimals,
// and option bits. Pure functions.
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
// The formatted number right-aligned in `width` columns (at most 19 blanks added).
QString PadNumber(const QString &pattern, int width, double value);
// Three decimals and a point, the form SQL statements take ("12.500").
QString DecimalText(double value);
// Whether bit is one of the option weights 1, 2, 4 ... 8192 and is set in a
// non-negative value.
bool HasBit(long long value, long long bit);

} // namespace vantro
