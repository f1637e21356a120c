#pragma once
// What makes the relay answer in milliseconds instead of at its next tick:
// the handheld database's event for new work, re-armed after every cycle,
// and a watchdog on each connection, so a call on a server that stopped
// answering fails after a bounded time instead of holding the relay. The
// poll timer stays as the safety net.
#include <QObject>

#include <functional>
#include <memory>

namespace vantro {

class DatabaseEvent;
class PollCycle;
class StatementWatchdog;
struct Datasets;

class RelayWakeup final : public QObject {
    Q_OBJECT
public:
    // runCycleSoon starts a cycle once the event loop is free, unless one runs.
    RelayWakeup(Datasets &datasets, PollCycle &cycle, std::function<void()> runCycleSoon, QObject *parent);
    ~RelayWakeup() override;

    // Once the start-up has connected both databases.
    void Start();
    // After every cycle: wait for the next new work. After a failed cycle,
    // or when arming fails, the timer alone starts cycles until one succeeds.
    void Rearm();
    // Drops the event registration and the watchdogs.
    void Stop();

private:
    Datasets &datasets_;
    PollCycle &cycle_;
    std::function<void()> runCycleSoon_;
    std::unique_ptr<StatementWatchdog> mainWatchdog_;
    std::unique_ptr<StatementWatchdog> handheldWatchdog_;
    std::unique_ptr<DatabaseEvent> event_;
};

} // namespace vantro
