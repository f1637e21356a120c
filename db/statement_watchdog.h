#pragma once
// Bounds how long a call on one connection may wait for its server: Firebird
// has no statement time-out, so a call that waits longer than the limit (a
// frozen server, a link that went silent) is cancelled from the watchdog's
// own thread. First the server is asked to fail the call (the attachment
// stays usable); when the call has still not returned a few seconds later
// (a frozen server hears nothing), the link is cut: the call fails with
// DatabaseError and the next use must re-attach (Connection::Reconnect).
//
// The limit must exceed the longest wait that is no fault: a statement may
// wait up to 10 s for a row another client holds.
#include "db/connection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vantro {

class StatementWatchdog {
public:
    // Watches every call on the connection until destroyed; made and
    // destroyed on the thread that uses the connection, which must outlive it.
    StatementWatchdog(Connection &connection, std::chrono::milliseconds limit,
                      std::chrono::milliseconds abortAfter = std::chrono::seconds(5));
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog &) = delete;
    StatementWatchdog &operator=(const StatementWatchdog &) = delete;

private:
    friend class WatchedCall;
    using Clock = std::chrono::steady_clock;

    void CallStarted();
    // Once it returns, a cancel of that call is over or never comes.
    void CallEnded() noexcept;
    void Watch();

    Connection::Impl &connection_;
    const std::chrono::milliseconds limit_;
    const std::chrono::milliseconds abortAfter_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> deadline_; // of the call under way, or of its cancel
    bool raised_ = false;                       // the call under way was asked to fail
    bool stopping_ = false;
    std::thread thread_;
};

// Arms the connection's watchdog, when it has one, for the scope of a call
// that waits on the server (db/*.cpp).
class WatchedCall {
public:
    explicit WatchedCall(Connection::Impl &connection);
    ~WatchedCall();
    WatchedCall(const WatchedCall &) = delete;
    WatchedCall &operator=(const WatchedCall &) = delete;

private:
    StatementWatchdog *watchdog_;
};

} // namespace vantro
