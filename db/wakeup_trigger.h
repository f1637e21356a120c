#pragma once
// The handheld database tells the relay of new work at once: a trigger on
// its MESA posts an event when a row becomes a pending item ("9") or a bill
// request ("7"), so the relay need not wait for its timer. The relay's own
// mark ("EXCLUIR") and edits that leave a row's table as it was post nothing.
#include "db/datasets.h"

namespace vantro {

// The name of the event, and of the trigger that posts it.
inline constexpr char kWakeupEvent[] = "VANTRO_PEDIDO";

// Creates the trigger on the handheld database when it has none by that
// name; throws when it cannot (no rights), and the relay goes by its timer
// alone. One of the program's own objects (upgrade/own_objects.h).
void MakeWakeupTrigger(Datasets &datasets);

} // namespace vantro
