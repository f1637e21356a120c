#pragma once
// A card a cook prints from the screen (key p): through the print queue on
// the station's backup printer (its kitchen destination's line of
// ImpReserva.INI), else on the first kitchen destination that is a printer,
// headed "*** IMPRESSO DA TELA ***".
#include "config/routing.h"

#include <optional>

namespace vantro {

inline const QString ScreenPrintHeading = QStringLiteral("*** IMPRESSO DA TELA ***");

// Where a card of `station` (1 to 4) printed from the screen goes; none when
// neither its backup nor any kitchen destination takes tickets.
std::optional<Destination> ScreenPrinter(const Routing &routing, int station);

// How a person knows the printer: its name, or its port path.
QString PrinterName(const Destination &printer);

} // namespace vantro
