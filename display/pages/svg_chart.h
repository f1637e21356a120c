#pragma once
// Bar charts drawn by the program as SVG text for its own pages: nothing
// from the internet, no chart library. Colours come from the page's style
// through each series' class; every bar carries its figure as a tooltip and
// as data attributes, so the page shows and tests read the same text.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantro {

struct ChartBar {
    double value = 0;
    QString text; // the figure as the page writes it ("8,5")
};

struct ChartSeries {
    QString name;                              // in the legend and the tooltip
    QString cssClass;                          // the series' colour in the page's style
    std::vector<std::optional<ChartBar>> bars; // one per category; empty: no bar
};

struct BarChart {
    QString title; // read aloud by screen readers
    QString unit;  // beside the vertical axis and in each tooltip
    QStringList categories;
    std::vector<ChartSeries> series;
    bool stacked = false; // one bar per category, series on top of each other
};

// An <svg> element; all text escaped.
QString SvgBarChart(const BarChart &chart);

// A round step for about five lines up to `top` (1, 2 or 5 times a power of ten).
double AxisStep(double top);

} // namespace vantro
