#pragma once
// The kitchen phase's walk over open tables, waiters and printer slots 0..5:
// one group query per combination, every cycle. The reference for any faster
// walk, which must have the same effects.
#include "relay/cycle_context.h"

namespace vantro {

void WalkTicketGroups(CycleContext &context);

} // namespace vantro
