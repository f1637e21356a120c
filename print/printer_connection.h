#pragma once
// Raw TCP connection to a network printer, bounded by a deadline from the
// name lookup to the connected socket.
#include "print/fd_channel.h"

namespace vantro {

// Throws PrintError: refused (busy, or the printer's server is off), no
// answer before the deadline, or an unknown name.
FdChannel ConnectToPrinter(const QString &host, quint16 port, const QString &display, QDeadlineTimer deadline);

} // namespace vantro
