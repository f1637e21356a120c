/*
 * Opens a port path for one ticket and wraps the descriptor in an FdChannel, with a flag saying
 * whether the printer can be read back.
 */
#include "print/port_device.h"

#include "print/dispatch.h"
#include "print/system_error.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantro {

OpenedDevice OpenPortDevice(const QString &path, bool wantsAnswers)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (wantsAnswers && ::stat(name.constData(), &status) == 0 && S_ISCHR(status.st_mode)) {
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            return {FdChannel(fd, path), true};
    }
    // Reached also when a character device refused the read-write open: it is then written to
    // without answers and readable is false.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        throw PrintError(QStringLiteral("Falha ao abrir %1: %2").arg(path, SystemErrorText(errno)));
    return {FdChannel(fd, path), false};
}

} // namespace vantro
