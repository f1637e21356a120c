/*
 * Stateless text helpers for trimming, parsing whole numbers, plain letters, padding and quoting
 * settings in messages.
 */
#include "config/text.h"

#include <algorithm>
#include <limits>

namespace vantro {
namespace {

bool IsBlankOrControl(QChar c)
{
    // Covers NUL, tab, line breaks and the blank; U+00A0 and other Unicode spaces are kept.
    return c.unicode() <= 32;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString Trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    // A text made only of such characters leaves begin equal to end, so the result is empty: "\t
    // ab \r\n" gives "ab", " \t" gives "".
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<int> WholeNumber(const QString &text)
{
    qsizetype i = 0;
    // Only the blank is skipped here; a tab, or any character after the digits, makes the text no
    // number.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // A lone sign or an empty text is no number.
    if (i == text.size())
        return std::nullopt;
    // One past the largest value, so that the 32-bit minimum still fits.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - '0');
        // Checked after every digit, so the 64-bit sum never overflows: "99999999999" is refused
        // at its tenth digit.
        if (magnitude > limit)
            return std::nullopt;
    }
    // The limit itself is taken only as a negative: "-2147483648" gives the minimum, "2147483648"
    // gives none.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return int(negative ? -magnitude : magnitude);
}

QString PlainText(const QString &text)
{
    // "Ç" and "ç" appear twice; indexOf finds the first, which decides.
    static const QString accented = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùüúÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÜÚÇç");
    static const QString plain = QStringLiteral("aaaaaaceeeeiiiinooooouuuyAAAAAACEEEEIIIINOOOOOUUUCc");
    QString result = text;
    // Done before the letters, so an apostrophe is never looked up in the table.
    result.replace(QLatin1Char('\''), QLatin1Char('.'));
    for (QChar &c : result) {
        const qsizetype at = accented.indexOf(c);
        if (at >= 0)
            c = plain[at];
    }
    return result;
}

QString PadRight(const QString &text, int width)
{
    if (width <= 0)
        return QString();
    // "ab" at width 5 gives "ab   "; "abcdef" at width 3 gives "abc".
    return (text + RepeatChar(QStringLiteral(" "), 150)).left(width);
}

QString RepeatChar(const QString &piece, int count)
{
    // The piece repeats whole: "ab" with 3 gives "ababab".
    return count > 0 ? piece.repeated(count) : QString();
}

bool HasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString Excerpt(const QString &text)
{
    constexpr qsizetype kShown = 80;
    QString shown = text.left(kShown);
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    // The ellipsis appears only when something was cut: 80 characters come back unchanged, 81 come
    // back as 80 plus the ellipsis.
    return text.size() > kShown ? shown + QStringLiteral("…") : shown;
}

} // namespace vantro
