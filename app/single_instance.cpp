/*
 * Builds a per-user lock path and takes an exclusive flock on it without waiting.
 */
#include "app/single_instance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantro {

QString InstanceLockPath(const QString &name)
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QDir(runtimeDir).exists())
        return QDir(runtimeDir).filePath(name + QStringLiteral(".lock"));
    // getuid keeps users apart in the shared /tmp: uid 1000 and uid 1001 get different files.
    return QStringLiteral("/tmp/%1-%2.lock").arg(name).arg(getuid());
}

bool AcquireInstanceLock(const QString &name)
{
    const QByteArray path = QFile::encodeName(InstanceLockPath(name));
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // errno is read before close can change it; any failure other than a held lock lets the
    // program run.
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return !heldElsewhere;
}

} // namespace vantro
