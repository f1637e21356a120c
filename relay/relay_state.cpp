#include "relay/relay_state.h"

#include <QSysInfo>

namespace vantro {

void RelayShared::WatchPrinters(const Routing &routing)
{
    // Primaries first, then each selector's backup where one is set.
    std::vector<Destination> inUse(routing.destinations.begin(), routing.destinations.end());
    for (const std::optional<Destination> &backup : routing.backups) {
        if (backup)
            inUse.push_back(*backup);
    }
    printerMonitor.Watch(inUse, routing.checkEvery);
}

QByteArray RelayOwner(const QString &installRoot)
{
    // Host name and install root joined by spaces after "vantro-relay", as UTF-8.
    return "vantro-relay " + QSysInfo::machineHostName().toUtf8() + ' ' + installRoot.toUtf8();
}

} // namespace vantro
