/*
 * Chooses a printer for a card printed from the screen. It takes the station's backup when that
 * accepts kitchen tickets, else the first of kitchen destinations 1 to 4 that does.
 */
#include "display/paper/screen_print.h"

#include "print/dispatch.h"

namespace vantro {

std::optional<Destination> ScreenPrinter(const Routing &routing, int station)
{
    if (station >= 1 && station <= 4) {
        const std::optional<Destination> &backup = routing.backups[std::size_t(station)];
        if (backup && Sends(*backup, Sender::Kitchen))
            return backup;
    }
    for (std::size_t kitchen = 1; kitchen <= 4; ++kitchen) {
        if (Sends(routing.destinations[kitchen], Sender::Kitchen))
            return routing.destinations[kitchen];
    }
    return std::nullopt;
}

QString PrinterName(const Destination &printer)
{
    return printer.port ? printer.port->Display() : printer.text;
}

} // namespace vantro
