#pragma once
// Receipt text layout: fixed-width lines 36 columns wide, a label or
// description on the left and its value right-aligned. Pure functions.
#include "config/numbers.h"

#include <QString>

namespace vantro {

QString LabelValueLine(const QString &label, const QString &value);
// Raises ConversionError when the quantity, price or total is not a number text.
QString ItemLine(const QString &description, const QString &quantity, const QString &unitPrice, const QString &total);

} // namespace vantro
