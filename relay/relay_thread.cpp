/*
 * Runs a RelayWorker on a WorkerThread named "relay". Start starts the thread and then queues
 * StartRelaying onto it. Stop asks the worker for StopRelaying and, past kGrace, cancels its
 * database calls.
 */
#include "relay/relay_thread.h"

#include "relay/relay_log.h"

namespace vantro {

namespace {

// A cycle on a healthy server ends well within this.
constexpr std::chrono::milliseconds kGrace{3000};

} // namespace

RelayThread::RelayThread(std::unique_ptr<RelayWorker> worker) : thread_(QStringLiteral("relay"), std::move(worker)) {}

RelayThread::~RelayThread()
{
    Stop();
}

void RelayThread::Start()
{
    thread_.Start();
    // Queued only after the thread runs, so StartRelaying executes on the worker's thread.
    Invoke([](RelayWorker &worker) { worker.StartRelaying(); });
}

void RelayThread::Stop()
{
    thread_.Stop([](RelayWorker &worker) { worker.StopRelaying(); }, kGrace,
                 [](RelayWorker &worker) {
                     qCWarning(relayLog)
                         << "o ciclo do repasse não terminou a tempo: cancelando suas chamadas ao banco";
                     worker.CancelDatabaseCalls();
                 });
}

} // namespace vantro
