#pragma once
// The kitchen walk over open tables, waiters and printer slots 0..5: one
// group query per combination, every cycle, whatever is pending. The relay's
// own walk must have the same effects.
#include "relay/cycle_context.h"
#include "relay/pending_walk.h"

namespace vantro::test {

void WalkTicketGroups(CycleContext &context, KitchenTransaction &transaction, const PendingWork &pending);

} // namespace vantro::test
