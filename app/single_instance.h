#pragma once
// One running copy per user: an exclusive flock on a per-user lock file,
// taken without waiting and held until the process ends.
#include <QString>

namespace vantro {

// $XDG_RUNTIME_DIR/NAME.lock, else /tmp/NAME-UID.lock.
QString InstanceLockPath(const QString &name);

// False only when another process holds the lock. A lock file that cannot be
// opened lets the program run without the guarantee. The descriptor is left
// open on purpose: the system releases the lock when the process dies.
bool AcquireInstanceLock(const QString &name);

} // namespace vantro
