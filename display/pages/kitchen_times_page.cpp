/*
 * Renders the kitchen times report as one HTML page from a template resource. TimesPage assembles
 * the sections: SVG charts by station and hour, the wait and cooking table, the slowest products,
 * card sightings and the full hour table. Page then fills the template's period, date range,
 * limits and content. An empty period or an error message gets the same template with a single
 * paragraph. Product names and messages are HTML-escaped before insertion; numbers and dates go in
 * directly.
 */
#include "display/pages/kitchen_times_page.h"

#include "display/pages/svg_chart.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace vantro {

namespace {

QString ShortDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The page's template with each {{name}} replaced in one pass, so a value
// that holds braces is never read as a name.
QByteArray Filled(const QHash<QString, QString> &values)
{
    // The ":/" prefix reads the template from the application's Qt resources.
    QFile file(QStringLiteral(":/tempos/tempos.html"));
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression marker(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QString page;
    qsizetype from = 0;
    // Text between markers is copied as it stands; each {{name}} becomes its value, and a name
    // with no value becomes empty.
    for (const QRegularExpressionMatch &match : marker.globalMatch(text)) {
        page += QStringView(text).mid(from, match.capturedStart() - from);
        page += values.value(match.captured(1));
        from = match.capturedEnd();
    }
    // Appends the tail after the last marker, or the whole template when no marker matched.
    page += QStringView(text).mid(from);
    return page.toUtf8();
}

QByteArray Page(const DateRange &range, const QString &content)
{
    // A single day shows its date alone; otherwise the first and last dates are joined with " a ".
    const QString period = range.first == range.last
                               ? ShortDate(range.first)
                               : QStringLiteral("%1 a %2").arg(ShortDate(range.first), ShortDate(range.last));
    return Filled({{QStringLiteral("periodo"), period},
                   {QStringLiteral("de"), range.first.toString(Qt::ISODate)},
                   {QStringLiteral("ate"), range.last.toString(Qt::ISODate)},
                   {QStringLiteral("conteudo"), content},
                   {QStringLiteral("maximo"), QString::number(kSlowestCount)},
                   {QStringLiteral("minimo"), QString::number(kSlowestMinimumTimed)}});
}

std::optional<ChartBar> Minutes(const StationHour *row, qint64 TimeFigures::*figure)
{
    // A missing station-hour row, or one with no timed items, leaves a gap in the chart instead of
    // a zero bar.
    if (!row || row->figures.timed == 0)
        return std::nullopt;
    const qint64 millis = row->figures.*figure;
    // Bar height in minutes: 90000 ms gives 1.5.
    return ChartBar{double(millis) / 60000.0, MinutesText(millis)};
}

std::optional<ChartBar> Items(const StationHour *row)
{
    if (!row)
        return std::nullopt;
    // Item counts need no timed items; only a missing row leaves a gap.
    return ChartBar{double(row->figures.items), QString::number(row->figures.items)};
}

// Indexes the hour rows by station and hour so each chart has one bar slot per hour of a shared
// axis, empty where a station had no row.
class Charts {
public:
    explicit Charts(const KitchenTimes &times)
    {
        for (const StationHour &row : times.hours) {
            stations_.insert(row.station);
            rows_.insert({row.station, row.hour}, &row);
        }
        // low and high are dereferenced, so Charts is only built when hours is non-empty, as
        // TimesPage checks first.
        const auto [low, high] = std::minmax_element(times.hours.begin(), times.hours.end(),
                                                     [](const auto &a, const auto &b) { return a.hour < b.hour; });
        // Every hour from the earliest to the latest gets a slot, even hours with no rows: rows at
        // 11h and 14h give 11h, 12h, 13h and 14h.
        for (int hour = low->hour; hour <= high->hour; ++hour) {
            hours_ << hour;
            categories_ << QStringLiteral("%1h").arg(hour);
        }
    }

    QString StationTimes() const
    {
        QString html;
        // std::set yields the stations in ascending order, one chart each.
        for (const int station : stations_) {
            BarChart chart{QStringLiteral("Estação %1: minutos do envio ao pronto").arg(station),
                           QStringLiteral("min"),
                           categories_,
                           {{QStringLiteral("Mediana"), QStringLiteral("mediana"), {}},
                            {QStringLiteral("90º percentil"), QStringLiteral("p90"), {}}}};
            for (const int hour : hours_) {
                // rows_.value gives a null pointer for a missing pair, which Minutes turns into a
                // gap.
                chart.series[0].bars.push_back(Minutes(rows_.value({station, hour}), &TimeFigures::medianMillis));
                chart.series[1].bars.push_back(Minutes(rows_.value({station, hour}), &TimeFigures::p90Millis));
            }
            html += QStringLiteral("<figure id=\"tempo-estacao-%1\"><figcaption>Estação %1</figcaption>%2</figure>")
                        .arg(station)
                        .arg(SvgBarChart(chart));
        }
        return html;
    }

    QString ItemsPerHour() const
    {
        BarChart chart{QStringLiteral("Itens por hora do dia"), QStringLiteral("itens"), categories_, {}, true};
        for (const int station : stations_) {
            ChartSeries series{QStringLiteral("Estação %1").arg(station),
                               QStringLiteral("estacao-%1").arg(station),
                               {}};
            for (const int hour : hours_)
                series.bars.push_back(Items(rows_.value({station, hour})));
            chart.series.push_back(std::move(series));
        }
        return QStringLiteral("<figure id=\"itens-hora\">%1</figure>").arg(SvgBarChart(chart));
    }

private:
    std::set<int> stations_;
    QList<int> hours_;
    QStringList categories_;
    // These point into times.hours, so a Charts must not outlive the KitchenTimes it was built
    // from.
    QHash<std::pair<int, int>, const StationHour *> rows_;
};

QString FigureCells(const TimeFigures &figures)
{
    // Median and p90 cells stay empty when no item had a time, so a zero is never shown for
    // missing data.
    const bool timed = figures.timed > 0;
    return QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td>")
        .arg(figures.items)
        .arg(figures.timed)
        .arg(timed ? MinutesText(figures.medianMillis) : QString(), timed ? MinutesText(figures.p90Millis) : QString());
}

QString SlowestTable(const KitchenTimes &times)
{
    // With an empty slowest list, a note naming the minimum count replaces the table.
    if (times.slowest.empty())
        return QStringLiteral("<p id=\"lentos-vazio\">Nenhum produto com %1 ou mais itens prontos no período.</p>")
            .arg(kSlowestMinimumTimed);
    QString rows;
    for (const ProductTimes &product : times.slowest)
        rows += QStringLiteral("<tr><td class=\"produto\">%1</td>").arg(product.product.toHtmlEscaped())
                + FigureCells(product.figures) + QStringLiteral("</tr>");
    return QStringLiteral("<table id=\"lentos\"><thead><tr><th>Produto</th><th>Itens</th><th>Itens com tempo</th>"
                          "<th>Mediana (min)</th><th>90º percentil (min)</th></tr></thead><tbody>%1</tbody></table>")
        .arg(rows);
}

QString HoursTable(const KitchenTimes &times)
{
    QString rows;
    for (const StationHour &row : times.hours)
        rows += QStringLiteral("<tr><td>%1</td><td>%2h</td>").arg(row.station).arg(row.hour) + FigureCells(row.figures)
                + QStringLiteral("</tr>");
    return QStringLiteral("<table id=\"horas\"><thead><tr><th>Estação</th><th>Hora</th><th>Itens</th>"
                          "<th>Itens com tempo</th><th>Mediana (min)</th><th>90º percentil (min)</th></tr></thead>"
                          "<tbody>%1</tbody></table>")
        .arg(rows);
}

// Where cooks mark items em preparo, how long they waited and how long they
// cooked; said to cover only those items.
QString WaitAndCookingTable(const KitchenTimes &times, const std::vector<StationSplit> &split)
{
    // With no started items the whole section is left out.
    if (split.empty())
        return {};
    // timed sums every hour row and started sums the split rows, so the note reads as started out
    // of all timed items.
    long long timed = 0, started = 0;
    for (const StationHour &row : times.hours)
        timed += row.figures.timed;
    QString rows;
    for (const StationSplit &row : split) {
        started += row.items;
        rows += QStringLiteral(
                    "<tr><td>%1</td><td>%2h</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                    .arg(row.station)
                    .arg(row.hour)
                    .arg(row.items)
                    .arg(MinutesText(row.waitMedianMillis), MinutesText(row.waitP90Millis),
                         MinutesText(row.cookingMedianMillis), MinutesText(row.cookingP90Millis));
    }
    // arg always replaces the lowest-numbered marker left, so the three arg calls below fill %1,
    // %2 and %3 in that order.
    return QStringLiteral("<section><h2>Espera e preparo, por hora do dia</h2><p id=\"espera-nota\">Só os itens "
                          "marcados \"em preparo\" na tela da cozinha: %1 de %2 itens prontos. Espera: do envio à "
                          "cozinha até o início do preparo; preparo: do início até pronto.</p>"
                          "<table id=\"espera\"><thead><tr><th>Estação</th><th>Hora</th><th>Itens iniciados</th>"
                          "<th>Espera, mediana (min)</th><th>Espera, 90º percentil (min)</th>"
                          "<th>Preparo, mediana (min)</th><th>Preparo, 90º percentil (min)</th></tr></thead>"
                          "<tbody>%3</tbody></table></section>")
        .arg(started)
        .arg(timed)
        .arg(rows);
}

// Sent to the screens against seen on one: a card no screen acknowledged
// may have been seen by nobody.
QString SightingsTable(const KitchenTimes &times)
{
    QString rows;
    // The never-seen column is derived per station as sent minus seen.
    for (const CardSightings &station : times.sightings)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(station.station)
                    .arg(station.sent)
                    .arg(station.seen)
                    .arg(station.onPaper)
                    .arg(station.sent - station.seen);
    return QStringLiteral("<table id=\"vistos\"><thead><tr><th>Estação</th><th>Cartões enviados às telas</th>"
                          "<th>Vistos numa tela</th><th>Impressos por falta de tela</th><th>Nunca vistos numa tela</th>"
                          "</tr></thead><tbody>%1</tbody></table>")
        .arg(rows);
}

} // namespace

QByteArray TimesPage(const KitchenTimes &times, const std::vector<StationSplit> &split)
{
    // The CSV link carries the same range as ISO dates, with the ampersand written as &amp; inside
    // the attribute.
    const QString csv = QStringLiteral("<p class=\"acoes\"><a id=\"csv\" href=\"/tempos.csv?de=%1&amp;ate=%2\" "
                                       "download>Baixar planilha (CSV)</a></p>")
                            .arg(times.range.first.toString(Qt::ISODate), times.range.last.toString(Qt::ISODate));
    // No hour rows means nothing was relayed; returning here also keeps Charts from reading an
    // empty list.
    if (times.hours.empty())
        return Page(times.range,
                    csv + QStringLiteral("<p id=\"vazio\">Nenhum item foi enviado à cozinha neste período.</p>"));
    const Charts charts(times);
    return Page(times.range,
                csv + QStringLiteral("<section><h2>Minutos do envio ao pronto, por hora do dia</h2>")
                    + charts.StationTimes()
                    + QStringLiteral("</section><section><h2>Itens por hora do dia (total do período)</h2>")
                    + charts.ItemsPerHour() + QStringLiteral("</section>") + WaitAndCookingTable(times, split)
                    + QStringLiteral("<section><h2>Produtos mais demorados</h2>") + SlowestTable(times)
                    + QStringLiteral("</section><section><h2>Cartões vistos nas telas</h2>") + SightingsTable(times)
                    + QStringLiteral("</section><section><details><summary>Todas as horas por estação</summary>")
                    + HoursTable(times) + QStringLiteral("</details></section>"));
}

QByteArray TimesMessagePage(const DateRange &range, const QString &message)
{
    // The message is escaped, so it always shows as text and never as markup.
    return Page(range, QStringLiteral("<p id=\"erro\" class=\"erro\">%1</p>").arg(message.toHtmlEscaped()));
}

} // namespace vantro
