#pragma once
// The byte stream an ESC/POS printer gets for one ticket.
#include "config/port_path.h"

#include <QByteArray>
#include <QStringList>

namespace vantro {

// Initialise, select the code page, the lines in that code page each ended by
// LF (an alert line white on black), feed, cut, then the buzzer when asked for.
QByteArray EscPosTicket(const QStringList &lines, const EscPosOptions &options);

} // namespace vantro
