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

class PollCycle {
public:
    PollCycle(CycleContext &context, PollTimer &timer, Prompts &prompts);
    void SetBillPhase(std::function<void()> billPhase);
    // An error ends the cycle, its text goes to Prompts::Error and polling
    // stays off until the program is started again.
    void Run();

private:
    CycleContext &context_;
    PollTimer &timer_;
    Prompts &prompts_;
    std::function<void()> billPhase_;
};

} // namespace vantro
