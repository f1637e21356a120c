#pragma once
// Runs a RelayWorker on a thread of its own ("relay") for as long as this
// object lives.
#include "config/worker_thread.h"
#include "relay/relay_worker.h"

#include <memory>

namespace vantro {

class RelayThread {
public:
    explicit RelayThread(std::unique_ptr<RelayWorker> worker);
    // Stop()s.
    ~RelayThread();
    RelayThread(const RelayThread &) = delete;
    RelayThread &operator=(const RelayThread &) = delete;

    // Connect to its signals before Start; call it through Invoke.
    RelayWorker &Worker() { return thread_.Worker(); }
    // Starts the thread and the relay on it.
    void Start();
    // Runs a member of the worker on its thread, after what was asked before.
    template <typename Call>
    void Invoke(Call call)
    {
        thread_.Invoke(call);
    }
    // A copy of the routing for the cycles that start after it.
    void HandRouting(const Routing &routing)
    {
        Invoke([routing](RelayWorker &worker) { worker.SetRouting(routing); });
    }
    // Lets the cycle under way end (cutting its database calls when that
    // takes longer than a moment), then ends the thread.
    void Stop();

private:
    WorkerThread<RelayWorker> thread_;
};

} // namespace vantro
