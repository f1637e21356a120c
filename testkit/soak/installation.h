#pragma once
// The program's installation for runs of the real program (the soak, the
// outside benchmarks): the demo databases and files on a private Firebird
// server, with each destination set as the run needs it, and the kitchen
// display on a free port.
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "db/datasets.h"

#include <QString>

namespace vantro::test {
class PrivateFirebird;
}

namespace vantro::soak {

// Makes the demo installation at `root` (its queues on the process's CUPS
// scheduler, named after `queuePrefix`) with the destinations and port paths
// of `printing` (receipts, then kitchens 1 to 4; feed lines 3, font size 8);
// throws std::runtime_error when it cannot.
void MakeInstallation(const QString &root, const test::PrivateFirebird &server, PanelSettings printing,
                      const QString &queuePrefix);

// Both databases, reached as the program on `root` reaches them.
void ConnectLikeTheProgram(Datasets &db, const InstallRoot &root);

} // namespace vantro::soak
