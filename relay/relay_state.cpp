#include "relay/relay_state.h"

#include <QSysInfo>

namespace vantro {

QByteArray RelayOwner(const QString &installRoot)
{
    return "vantro-relay " + QSysInfo::machineHostName().toUtf8() + ' ' + installRoot.toUtf8();
}

} // namespace vantro
