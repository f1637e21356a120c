#pragma once
// The kitchen display's logging category ("vantro.monitor").
#include <QLoggingCategory>

namespace vantro {

const QLoggingCategory &DisplayLog();

} // namespace vantro
