#pragma once
// One poll cycle (the poll timer's handler): the kitchen phase, the delete of
// relayed rows, then the bill phase, with polling off meanwhile.
#include "config/platform.h"
#include "relay/cycle_context.h"

#include <functional>

namespace vantro {

// The poll timer as the cycle drives it; starting it begins a fresh interval.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void Stop() = 0;
    virtual void Start() = 0;
};

// How the kitchen phase finds its ticket groups; both have the same effects.
enum class KitchenWalk {
    PendingGroups, // group queries only where pending items may match
    Reference,     // a group query for every open table, waiter and slot
};

class PollCycle {
public:
    PollCycle(CycleContext &context, PollTimer &timer, Prompts &prompts);
    void SetBillPhase(std::function<void()> billPhase);
    void SetKitchenWalk(KitchenWalk walk);
    // An error ends the cycle, its text goes to Prompts::Error and polling
    // stays off until the program is started again.
    void Run();

private:
    CycleContext &context_;
    PollTimer &timer_;
    Prompts &prompts_;
    std::function<void()> billPhase_;
    KitchenWalk walk_ = KitchenWalk::PendingGroups;
};

} // namespace vantro
