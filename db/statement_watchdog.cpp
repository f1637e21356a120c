/*
 * Runs one thread per connection that sleeps until a call is armed. When the call outlives the
 * limit, the thread cancels it in two stages: first a Raise cancel, then, after abortAfter more,
 * an Abort. WatchedCall arms the watchdog on entry and disarms it on exit, and all of this state
 * is shared under one mutex.
 */
#include "db/statement_watchdog.h"

#include "db/connection_impl.h"
#include "db/database_log.h"

namespace vantro {

StatementWatchdog::StatementWatchdog(Connection &connection, std::chrono::milliseconds limit,
                                     std::chrono::milliseconds abortAfter)
    : connection_(connection.Internals()),
      limit_(limit),
      abortAfter_(abortAfter),
      thread_([this] { Watch(); })
{
    Q_ASSERT(!connection_.watchdog); // one per connection
    connection_.watchdog = this;
}

StatementWatchdog::~StatementWatchdog()
{
    // Cleared first, so that a WatchedCall made from now on finds no watchdog.
    connection_.watchdog = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StatementWatchdog::CallStarted()
{
    {
        std::lock_guard lock(mutex_);
        deadline_ = Clock::now() + limit_;
        // A new call gets a fresh two-stage cancel.
        raised_ = false;
    }
    wake_.notify_one();
}

void StatementWatchdog::CallEnded() noexcept
{
    std::lock_guard lock(mutex_);
    // There is no notify: the thread wakes at the old deadline, finds none and waits again.
    deadline_.reset();
}

// The cancel runs under the lock, so CallEnded waits for it: the call's
// thread never detaches while the attachment is being cancelled.
void StatementWatchdog::Watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!deadline_) {
            wake_.wait(lock);
        } else if (Clock::now() < *deadline_) {
            wake_.wait_until(lock, *deadline_);
        } else if (!raised_) {
            raised_ = true;
            // With a 30 s limit and 5 s abortAfter: Raise at 30 s, then Abort at 35 s if the call
            // is still under way.
            deadline_ = Clock::now() + abortAfter_;
            ++connection_.cancels;
            qCWarning(databaseLog).noquote() << "uma chamada em" << connection_.name << connection_.database
                                             << "esperou mais de" << limit_.count() << "ms pelo servidor: cancelada";
            connection_.Cancel(Connection::Impl::CancelKind::Raise);
        } else {
            // Reset so that the Abort is not repeated.
            deadline_.reset();
            qCWarning(databaseLog).noquote()
                << "a chamada cancelada em" << connection_.name << "ainda esperava" << abortAfter_.count()
                << "ms depois: ligação cortada, a conexão se perdeu";
            connection_.Cancel(Connection::Impl::CancelKind::Abort);
        }
    }
}

WatchedCall::WatchedCall(Connection::Impl &connection) : watchdog_(connection.watchdog)
{
    if (watchdog_)
        watchdog_->CallStarted();
}

WatchedCall::~WatchedCall()
{
    if (watchdog_)
        watchdog_->CallEnded();
}

} // namespace vantro
