/*
 * Defines the display's logging category once and hands it out by reference.
 */
#include "display/store/display_log.h"

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(displayLog, "vantro.monitor")

}

const QLoggingCategory &DisplayLog()
{
    return displayLog();
}

} // namespace vantro
