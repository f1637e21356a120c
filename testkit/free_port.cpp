/*
 * Asks the kernel for a free loopback TCP port by binding to port zero and reading back what it
 * chose, and writes such a port into an install root's monitor settings file so a program started
 * there listens on it.
 */
#include "testkit/free_port.h"

#include "config/install_root.h"
#include "config/line_file.h"
#include "display/settings/monitor_settings.h"

#include <QDir>

#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantro::test {

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address leaves port zero, so bind picks a free port; getsockname writes the
    // chosen port back into address, which is then returned.
    const bool found = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                       && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    if (fd >= 0)
        close(fd);
    if (!found)
        throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

void UseFreeMonitorPort(const QString &root)
{
    QDir(root).mkpath(QStringLiteral("bares"));
    WriteLineFile(MonitorSettingsPath(InstallRoot(root)), {QString::number(FreeLoopbackPort())});
}

} // namespace vantro::test
