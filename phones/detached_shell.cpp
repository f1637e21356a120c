/*
 * Runs each script as the single argument of /bin/sh in a detached process, ignoring whether it
 * started.
 */
#include "phones/detached_shell.h"

#include <QProcess>

namespace vantro {

void DetachedShell::Launch(const QString &scriptPath)
{
    QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath});
}

} // namespace vantro
