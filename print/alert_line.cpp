/*
 * Recognises alert lines by their prefix and boxes each in '!' for destinations that cannot print
 * it inverted.
 */
#include "print/alert_line.h"

namespace vantro {

bool IsAlertLine(const QString &line)
{
    return line.startsWith(AlertLinePrefix);
}

QStringList AlertLinesFramed(const QStringList &lines)
{
    QStringList framed;
    for (const QString &line : lines) {
        if (!IsAlertLine(line)) {
            framed << line;
            continue;
        }
        // Four wider than the line, for "! " and " !"; a 10-character line gets rows of 14.
        const QString row(line.size() + 4, QLatin1Char('!'));
        framed << row << QStringLiteral("! ") + line + QStringLiteral(" !") << row;
    }
    return framed;
}

} // namespace vantro
