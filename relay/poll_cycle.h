#pragma once
// One poll cycle (the poll timer's handler): the pending work read in one
// statement, the kitchen phase, the delete of relayed rows, then the bill
// phase when a bill was asked for, with polling off meanwhile. A failure
// ends the cycle, never polling: the next tick attaches afresh where a link
// is dead, resolves limbo transactions and carries on; after a cancelled
// call or a failed attach, the ticks wait for the back-off's next try.
#include "relay/cycle_context.h"
#include "relay/pending_walk.h"
#include "relay/reattach_backoff.h"
#include "relay/relay_health.h"

#include <functional>

namespace vantro {

// The poll timer as the cycle drives it; starting it begins a fresh interval.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void Stop() = 0;
    virtual void Start() = 0;
};

// How the kitchen phase finds its ticket groups among the pending items and
// relays them in its transaction.
using KitchenWalk = std::function<void(CycleContext &, KitchenTransaction &, const PendingWork &)>;

class PollCycle {
public:
    PollCycle(CycleContext &context, PollTimer &timer, RelayStatusView &statusView);
    // Runs in a cycle whose pending work holds a bill request.
    void SetBillPhase(std::function<void()> billPhase);
    // The pending-groups walk unless set (tests compare it with a reference).
    void SetKitchenWalk(KitchenWalk walk);
    // The first cycle, and the first after a failure, checks both links and
    // resolves this relay's limbo transactions before anything else.
    void Run();
    const RelayStatus &Status() const { return status_; }
    // The next cycle checks both links and resolves limbo transactions first,
    // as after a failure (the server went away while the relay was idle).
    void RecoverBeforeNextCycle() { needsRecovery_ = true; }

private:
    // The kitchen transaction begins and ends here; the tickets of the
    // groups it relayed are sent between its two commit phases.
    void RunKitchenPhase(const PendingWork &pending);
    void Recover();
    // After attaching: the program's own objects, made where missing; a
    // failure is noted for the window and the rest of the cycle goes on.
    void EnsureOwnObjectsAttached();
    void Succeeded();
    void Failed(const QString &error, bool serverSick);
    long long CancelCount() const;

    CycleContext &context_;
    PollTimer &timer_;
    RelayStatusView &statusView_;
    std::function<void()> billPhase_;
    KitchenWalk walk_;
    bool needsRecovery_ = true;
    bool attachFailed_ = false; // on a server that took the connection, in this cycle
    ReattachBackoff backoff_;
    RelayStatus status_;
};

} // namespace vantro
