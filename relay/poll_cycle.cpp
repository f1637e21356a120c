#include "relay/poll_cycle.h"

#include "relay/item_transfer.h"
#include "relay/pending_walk.h"
#include "relay/ticket_walk.h"

#include <exception>

namespace vantro {

PollCycle::PollCycle(CycleContext &context, PollTimer &timer, Prompts &prompts)
    : context_(context), timer_(timer), prompts_(prompts)
{
}

void PollCycle::SetBillPhase(std::function<void()> billPhase)
{
    billPhase_ = std::move(billPhase);
}

void PollCycle::SetKitchenWalk(KitchenWalk walk)
{
    walk_ = walk;
}

void PollCycle::Run()
{
    timer_.Stop();
    try {
        if (walk_ == KitchenWalk::Reference)
            WalkTicketGroups(context_);
        else
            WalkPendingGroups(context_);
        DeleteMarkedRows(context_.datasets);
        if (billPhase_)
            billPhase_();
    } catch (const std::exception &error) {
        prompts_.Error(QString::fromUtf8(error.what()));
        return;
    }
    timer_.Start();
}

} // namespace vantro
