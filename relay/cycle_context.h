#pragma once
// What one poll cycle works with: the two databases' connections, the print
// routing it began with, the installation folder, the print buffer, the
// outside world and what the relay keeps between cycles.
#include "config/install_root.h"
#include "config/platform.h"
#include "config/routing.h"
#include "db/datasets.h"
#include "print/print_buffer.h"
#include "print/print_system.h"
#include "relay/relay_state.h"

namespace vantro {

struct CycleContext {
    Datasets &datasets;
    Routing &routing;
    const InstallRoot &root;
    PrintBuffer &buffer;
    PrintSystem &printers;
    ReportViewer &viewer;
    const Clock &clock;
    RelayState &relay;
};

} // namespace vantro
