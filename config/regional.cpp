#include "config/regional.h"

#include <QRegularExpression>
#include <optional>

namespace vantro {
namespace {

std::optional<QLocale> &Pinned()
{
    static std::optional<QLocale> pinned;
    return pinned;
}

} // namespace

QLocale Regional::Locale()
{
    if (Pinned())
        return *Pinned();
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

QChar Regional::DecimalSeparator()
{
    const QString sep = Locale().decimalPoint();
    return sep.isEmpty() ? QChar(',') : sep.front();
}

QString Regional::ShortDateFormat()
{
    return Locale().dateFormat(QLocale::ShortFormat);
}

QString Regional::LongTimeFormat()
{
    // Qt's long format ends in a zone name ("t", "tt"...): tickets never print it.
    QString format = Locale().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    // Newer locale data puts a narrow no-break space before AM/PM, which the
    // printers' Windows-1252 text cannot carry.
    format.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar::Nbsp, QLatin1Char(' '));
    return format.trimmed();
}

QString Regional::ShortDate(const QDate &date)
{
    return Locale().toString(date, ShortDateFormat());
}

QString Regional::LongTime(const QTime &time)
{
    return Locale().toString(time, LongTimeFormat());
}

QString Regional::DateTime(const QDateTime &moment)
{
    return ShortDate(moment.date()) + QLatin1Char(' ') + LongTime(moment.time());
}

void Regional::Override(const QString &localeName)
{
    if (localeName.isEmpty())
        Pinned().reset();
    else
        Pinned() = QLocale(localeName);
}

} // namespace vantro
