/*
 * Keeps one timed mutex per port name, created on first use and never removed.
 */
#include "print/port_lock.h"

#include <QHash>
#include <memory>

namespace vantro {

namespace {

std::timed_mutex &PortMutex(const QString &port)
{
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::timed_mutex>> mutexes;
    const std::lock_guard lock(guard);
    // The table is touched only under guard, and each mutex sits behind a shared_ptr, so the
    // returned reference outlives any rehash of the table.
    std::shared_ptr<std::timed_mutex> &mutex = mutexes[port];
    if (!mutex)
        mutex = std::make_shared<std::timed_mutex>();
    return *mutex;
}

} // namespace

std::unique_lock<std::timed_mutex> LockPort(const QString &port, std::chrono::milliseconds wait)
{
    std::unique_lock lock(PortMutex(port), std::defer_lock);
    (void)lock.try_lock_for(wait);
    return lock;
}

} // namespace vantro
