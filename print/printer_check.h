#pragma once
// Whether a destination's printer can print now, asked without sending a
// ticket: the ESC/POS status of a network printer or two-way device, the
// state CUPS keeps for a queue, whether a port path's folder takes files.
#include "config/routing.h"

#include <chrono>

namespace vantro {

struct PrinterCheck {
    bool answers = true; // reachable and able to print
    // As the print list shows it: "sem papel", "tampa aberta", "desligada",
    // "pouco papel", "parada"; empty when ready.
    QString state;
    // Of an ESC/POS network printer or two-way device: "confirma impressão"
    // or "não confirma" once known (ConfirmationText); empty otherwise.
    QString confirmation;
    bool operator==(const PrinterCheck &other) const = default;
};

// Never waits much past limit. The viewer, the kitchen monitor and nowhere
// always answer. An ESC/POS network printer or two-way device is asked
// what it can answer the first time (printer_abilities.h); one that answered
// the status before and now takes connections and reads nothing is stalled.
PrinterCheck CheckDestination(const Destination &destination, std::chrono::milliseconds limit);

} // namespace vantro
