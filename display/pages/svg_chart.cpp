/*
 * Turns a BarChart into one SVG string, 960 by 300 units, with a fixed plot box inside the
 * margins. SvgBarChart finds the highest bar or stack and asks AxisStep for a round grid step. It
 * rounds the axis top up to whole steps, then appends the grid and labels, the legend and one rect
 * per present bar, all scaled against that same top. Every text taken from the chart is
 * HTML-escaped before it enters the markup.
 */
#include "display/pages/svg_chart.h"

#include <algorithm>
#include <cmath>

namespace vantro {

namespace {

// The plot box is 892 by 224 units; SVG y grows downward, so the zero line sits at the plot's
// bottom edge, y 264.
constexpr double kWidth = 960, kHeight = 300;
constexpr double kLeft = 56, kRight = 12, kTop = 40, kBottom = 36;
constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString Number(double value)
{
    return QString::number(value, 'f', 1);
}

// Up to six significant digits with a decimal comma, as the pages write figures: 2.5 becomes
// "2,5".
QString AxisText(double value)
{
    return QString::number(value, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The tallest bar, or the tallest stack.
double Highest(const BarChart &chart)
{
    double highest = 0;
    for (qsizetype category = 0; category < chart.categories.size(); ++category) {
        double stack = 0;
        for (const ChartSeries &series : chart.series) {
            // at() throws std::out_of_range when a series holds fewer entries than there are
            // categories, so each series needs one entry per category; an empty entry counts as
            // zero.
            const auto &bar = series.bars.at(size_t(category));
            const double value = bar ? bar->value : 0;
            stack = chart.stacked ? stack + value : std::max(stack, value);
        }
        highest = std::max(highest, stack);
    }
    return highest;
}

QString Axis(const BarChart &chart, double top, double step)
{
    QString svg;
    for (double line = 0; line <= top + step / 2; line += step) {
        const double y = kTop + kPlotHeight - line / top * kPlotHeight;
        svg += QStringLiteral("<line class=\"grade\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>")
                   .arg(Number(kLeft), Number(y), Number(kLeft + kPlotWidth));
        svg += QStringLiteral("<text class=\"eixo\" x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                   .arg(Number(kLeft - 6), Number(y + 4), AxisText(line));
    }
    svg +=
        QStringLiteral("<text class=\"eixo\" x=\"4\" y=\"%1\">%2</text>").arg(Number(kTop - 10), Escaped(chart.unit));
    const double slot = kPlotWidth / double(chart.categories.size());
    for (qsizetype category = 0; category < chart.categories.size(); ++category)
        svg += QStringLiteral("<text class=\"eixo\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                   .arg(Number(kLeft + (double(category) + 0.5) * slot), Number(kHeight - kBottom + 18),
                        Escaped(chart.categories[category]));
    return svg;
}

QString Legend(const BarChart &chart)
{
    QString svg;
    double x = kLeft + 60;
    for (const ChartSeries &series : chart.series) {
        svg += QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"8\" width=\"12\" height=\"12\"/>"
                              "<text class=\"legenda\" x=\"%3\" y=\"19\">%4</text>")
                   .arg(Escaped(series.cssClass), Number(x), Number(x + 16), Escaped(series.name));
        // The next entry moves on by a guess of eight units per character: from x 116, a
        // seven-letter name puts the next square at 212.
        x += 16 + 8 * double(series.name.size()) + 24;
    }
    return svg;
}

QString Bar(const BarChart &chart, const ChartSeries &series, qsizetype category, const ChartBar &bar, double x,
            double width, double bottom, double top)
{
    // The height scales against the axis top, and the rect starts that far above `bottom` because
    // y grows downward.
    const double height = bar.value / top * kPlotHeight;
    // QString::arg fills every occurrence of a marker, so %6 and %7 serve both the data attributes
    // and the tooltip, which shows the bar's text rather than its value.
    return QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" data-serie=\"%6\" "
                          "data-categoria=\"%7\" data-valor=\"%8\"><title>%6 · %7: %8 %9</title></rect>")
        .arg(Escaped(series.cssClass), Number(x), Number(bottom - height), Number(width), Number(height),
             Escaped(series.name), Escaped(chart.categories[category]), Escaped(bar.text), Escaped(chart.unit));
}

} // namespace

double AxisStep(double top)
{
    if (top <= 0)
        return 1;
    // Picks the first of 1, 2, 5 or 10 times a power of ten that splits top into at most five
    // steps: for 37 the power is 1 and only 10 fits; for 8.5 it is 2.
    const double power = std::pow(10.0, std::floor(std::log10(top / 5)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (top / (factor * power) <= 5)
            return factor * power;
    }
    return 10 * power;
}

QString SvgBarChart(const BarChart &chart)
{
    const double highest = Highest(chart);
    const double step = AxisStep(highest);
    // Rounds up to a whole step: highest 8.5 with step 2 gives 10; an empty chart has highest 0,
    // step 1 and top 1.
    const double top = std::max(step, std::ceil(highest / step) * step);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"grafico\" viewBox=\"0 0 %1 %2\" "
                                 "role=\"img\" aria-label=\"%3\">")
                      .arg(Number(kWidth), Number(kHeight), Escaped(chart.title));
    svg += Axis(chart, top, step) + Legend(chart);
    const double slot = kPlotWidth / double(std::max<qsizetype>(chart.categories.size(), 1));
    const double count = double(std::max<size_t>(chart.series.size(), 1));
    for (qsizetype category = 0; category < chart.categories.size(); ++category) {
        const double start = kLeft + double(category) * slot;
        double bottom = kTop + kPlotHeight;
        for (size_t s = 0; s < chart.series.size(); ++s) {
            const auto &bar = chart.series[s].bars.at(size_t(category));
            if (!bar)
                continue;
            if (chart.stacked) {
                // Stacked bars take the middle 70% of the slot, and each one's bottom is raised by
                // the bars below it, so series order runs bottom to top.
                svg += Bar(chart, chart.series[s], category, *bar, start + slot * 0.15, slot * 0.7, bottom, top);
                bottom -= bar->value / top * kPlotHeight;
            } else {
                // Grouped bars share 80% of the slot; position follows the series index, so a
                // missing bar leaves a gap. Seven categories and two series give slots of about
                // 127.4 and bars about 51 wide.
                const double width = slot * 0.8 / count;
                svg += Bar(chart, chart.series[s], category, *bar, start + slot * 0.1 + double(s) * width, width,
                           bottom, top);
            }
        }
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace vantro
