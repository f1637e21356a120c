#pragma once
// The kitchen phase's walk with the reference walk's effects, whose cost
// follows the pending items rather than open tables x waiters: the pending
// items are read first, the open tables and the waiters only when some are
// pending, once each, and only the group queries that may return rows run,
// in the reference walk's order.
#include "relay/cycle_context.h"

namespace vantro {

void WalkPendingGroups(CycleContext &context);

} // namespace vantro
