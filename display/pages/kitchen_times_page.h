#pragma once
// The /tempos page, made whole by the program: the range chooser, charts
// drawn as SVG, the slowest products and every station-hour row as tables,
// and the link to the same rows as CSV. Product names come from phones and
// are escaped.
#include "display/model/kitchen_times.h"
#include "display/model/wait_and_cooking.h"

#include <QByteArray>

namespace vantro {

// With `split`, a table of waiting and cooking where items were started.
QByteArray TimesPage(const KitchenTimes &times, const std::vector<StationSplit> &split = {});
// The chooser set to `range` and a line saying why there is no report.
QByteArray TimesMessagePage(const DateRange &range, const QString &message);

} // namespace vantro
