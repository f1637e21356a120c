#pragma once
// The kitchen's times as a CSV file that a Brazilian spreadsheet opens as
// it is: UTF-8 with a byte order mark, fields separated by ';', decimal
// comma, CR LF lines, a header row. Station-hour rows first, then the
// slowest products, under one header.
#include "display/model/kitchen_times.h"

#include <QByteArray>

namespace vantro {

QByteArray TimesCsv(const KitchenTimes &times);
// "tempos-2026-12-07-a-2026-12-13.csv"
QString TimesCsvFileName(const DateRange &range);

} // namespace vantro
