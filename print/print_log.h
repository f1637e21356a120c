#pragma once
// Log category of deliveries to printers and ports ("vantro.print").
#include <QLoggingCategory>

namespace vantro {

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

} // namespace vantro
