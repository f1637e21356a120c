#include "relay/relay_thread.h"

#include "relay/relay_log.h"

namespace vantro {

namespace {

// A cycle on a healthy server ends well within this.
constexpr int kGraceMilliseconds = 3000;

} // namespace

RelayThread::RelayThread(std::unique_ptr<RelayWorker> worker) : worker_(std::move(worker))
{
    thread_.setObjectName(QStringLiteral("relay"));
    worker_->moveToThread(&thread_);
}

RelayThread::~RelayThread()
{
    Stop();
}

void RelayThread::Start()
{
    thread_.start();
    Invoke([](RelayWorker &worker) { worker.StartRelaying(); });
}

void RelayThread::Stop()
{
    if (!thread_.isRunning())
        return;
    thread_.requestInterruption(); // a viewer the cycle waits for stops waiting
    Invoke([](RelayWorker &worker) {
        worker.StopRelaying();
        QThread::currentThread()->quit();
    });
    if (!thread_.wait(kGraceMilliseconds)) {
        qCWarning(relayLog) << "o ciclo do repasse não terminou a tempo: cancelando suas chamadas ao banco";
        worker_->CancelDatabaseCalls();
        thread_.wait();
    }
}

} // namespace vantro
