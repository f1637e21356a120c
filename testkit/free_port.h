#pragma once
// Ports the tests' own servers listen on: free when asked, so two test runs,
// or a test and a running program, never collide.
#include <QString>

namespace vantro::test {

// A TCP port nobody listens on at the moment (the system's choice).
int FreeLoopbackPort();

// Writes ROOT/bares/PortaMonitor.ini with a free port: the kitchen display
// of a program started on ROOT listens there, not on its default port.
void UseFreeMonitorPort(const QString &root);

} // namespace vantro::test
