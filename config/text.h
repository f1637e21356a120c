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

} // namespace vantro
