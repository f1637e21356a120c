#pragma once
// The start-up upgrade: creates the settings tables and columns that the
// program and the web application need when they are missing, and copies
// back-office option bit 64 into CONFIG.MAIOR; adds this program's own
// objects (upgrade/own_objects.h).
#include "db/datasets.h"

namespace vantro {

// The table look-ups and creations of FECHAR, CONFIG, PROMOCAO and GERAID on
// the handheld database ignore their errors; the column steps and the option
// copy that follow raise DatabaseError and end the upgrade. Last, the
// program's own objects are made where missing, each failure logged.
void RunSchemaUpgrade(Datasets &datasets, long long scc4);

// "S" when bit 64 of the option value is set, "N" otherwise and for
// negative values.
QString OptionFlag64(long long scc4);

} // namespace vantro
