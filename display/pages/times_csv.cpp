#include "display/pages/times_csv.h"

#include <QStringList>

namespace vantro {

namespace {

// Quoted when it holds a separator, a quote or a line break. Text a phone
// wrote that starts like a formula gets a leading apostrophe, so the
// spreadsheet shows it instead of running it.
QString Cell(QString text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QStringList Figures(const TimeFigures &figures)
{
    const bool timed = figures.timed > 0;
    return {QString::number(figures.items), QString::number(figures.timed),
            timed ? MinutesText(figures.medianMillis) : QString(), timed ? MinutesText(figures.p90Millis) : QString()};
}

} // namespace

QByteArray TimesCsv(const KitchenTimes &times)
{
    QStringList lines{
        QStringLiteral("Tipo;Estação;Hora;Produto;Itens;Itens com tempo;Mediana (min);90º percentil (min)")};
    for (const StationHour &hour : times.hours)
        lines << (QStringList{QStringLiteral("hora"), QString::number(hour.station), QString::number(hour.hour), {}}
                  + Figures(hour.figures))
                     .join(QLatin1Char(';'));
    for (const ProductTimes &product : times.slowest)
        lines << (QStringList{QStringLiteral("produto"), {}, {}, Cell(product.product)} + Figures(product.figures))
                     .join(QLatin1Char(';'));
    return QByteArrayLiteral("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QString TimesCsvFileName(const DateRange &range)
{
    return QStringLiteral("tempos-%1-a-%2.csv")
        .arg(range.first.toString(Qt::ISODate), range.last.toString(Qt::ISODate));
}

} // namespace vantro
