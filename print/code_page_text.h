#pragma once
// Text in a printer's code page, converted with iconv.
#include "config/port_path.h"

#include <QByteArray>
#include <QString>

namespace vantro {

// Characters the code page lacks become one '?' each. Control characters
// become blanks: in a ticket line they would reach the printer as commands.
QByteArray EncodeForPrinter(const QString &text, const CodePage &page);

} // namespace vantro
