/*
 * Defines the print log category, with debug messages off by default.
 */
#include "print/print_log.h"

namespace vantro {

Q_LOGGING_CATEGORY(lcPrint, "vantro.print", QtInfoMsg)

} // namespace vantro
