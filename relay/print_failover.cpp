/*
 * Tracks, for selectors 0 to 4, whether tickets go to the backup. A failure starts a streak, a
 * taken ticket ends it, and a primary that answers again resets the selector.
 */
#include "relay/print_failover.h"

namespace vantro {

bool PrintFailover::PrimaryFailed(int selector, bool nothingSent, std::chrono::seconds failoverAfter,
                                  const QDateTime &now)
{
    if (!Valid(selector))
        return false;
    State &state = states_[std::size_t(selector)];
    if (state.onBackup)
        return false;
    if (!state.failingSince)
        state.failingSince = now;
    // For example, with failoverAfter at 30 s and a streak started at t, a failure at t+31 s gives
    // 31000 ≥ 30000 ms and switches to the backup.
    state.onBackup = nothingSent || state.failingSince->msecsTo(now) >= qint64(failoverAfter.count()) * 1000;
    return state.onBackup;
}

void PrintFailover::PrimaryTook(int selector)
{
    if (Valid(selector))
        states_[std::size_t(selector)].failingSince.reset();
}

void PrintFailover::BackToPrimary(int selector)
{
    if (Valid(selector))
        states_[std::size_t(selector)] = State();
}

} // namespace vantro
