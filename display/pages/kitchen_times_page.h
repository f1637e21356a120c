#pragma once
// The /tempos page, made whole by the program: the range chooser, charts
// drawn as SVG, the slowest products and every station-hour row as tables,
// and the link to the same rows as CSV. Product names come from phones and
// are escaped.
#include "display/model/kitchen_times.h"

#include <QByteArray>

namespace vantro {

QByteArray TimesPage(const KitchenTimes &times);
// The chooser set to `range` and a line saying why there is no report.
QByteArray TimesMessagePage(const DateRange &range, const QString &message);

} // namespace vantro
