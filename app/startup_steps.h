#pragma once
// The start-up steps that the window and the windowless service share: they
// work on the databases, the settings and the bill options, never on a widget.
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "db/datasets.h"
#include "relay/bill_phase.h"

#include <functional>

namespace vantro {

// The database login, the server address, the database strings and both
// connections. When the server cannot be reached, closeHandler runs before
// the main database falls back to its local path.
void ConnectAtStartUp(Datasets &datasets, const InstallRoot &root, Prompts &prompts,
                      const std::function<void()> &closeHandler);

// SCC4 and the establishment name from the first `empresa` row, then the
// schema upgrade. Returns SCC4.
long long ReadCompanyAndUpgradeSchema(Datasets &datasets, BillOptions &bill);

// ImpPalm.INI and the backups of ImpReserva.INI into the settings; false
// when there is no ImpPalm.INI.
bool RestorePrinterSettings(const InstallRoot &root, PanelSettings &settings);

// The show handler's reading of `empresa`: SCC5 sets the bill's merge switch.
struct CompanyOptions {
    long long scc4 = 0;
    long long scc5 = 0;
};
CompanyOptions ReadShowTimeOptions(Datasets &datasets, BillOptions &bill);

} // namespace vantro
