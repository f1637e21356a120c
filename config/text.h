#pragma once
// Text helpers every layer shares: trimming, padding, whole numbers and the
// plain letters that fixed-width columns and the back office expect.
#include <QString>
#include <optional>

namespace vantro {

// Every character of code 32 or less removed from both ends.
QString Trimmed(const QString &text);
// A 32-bit signed integer: optional leading blanks, optional sign, digits, nothing after.
std::optional<int> WholeNumber(const QString &text);
// Apostrophes become periods and accented letters plain ones; the length
// never changes.
QString PlainText(const QString &text);
// Blanks added or the tail cut to exactly `width` characters (none for width <= 0).
QString PadRight(const QString &text, int width);
QString RepeatChar(const QString &piece, int count);
// Any character below 32 or from 127 to 159: no name or path of a setting holds one.
bool HasControlCharacters(const QString &text);
// A setting as a message quotes it: control characters as '?', cut after 80
// characters (a damaged file can hold megabytes on one line).
QString Excerpt(const QString &text);

} // namespace vantro
