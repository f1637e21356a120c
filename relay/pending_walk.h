#pragma once
// The kitchen phase's walk whose cost follows the pending items rather than
// open tables x waiters: the pending work is read first, in one statement
// that also tells whether a bill is asked for; the open tables and the
// waiters are read only when items are pending, once each, and only the
// group queries that may return rows run, in table, waiter and slot order.
// Items that no group can take are noted for the staff on the way.
#include "relay/group_candidates.h"
#include "relay/kitchen_transaction.h"
#include "relay/stranded_orders.h"

namespace vantro {

struct PendingWork {
    GroupCandidates kitchenItems;   // the kitchen items
    std::vector<PendingItem> items; // the same rows as read
    bool billRequested = false;     // a bill request among them
};

// One statement on the handheld database; an idle room reads no row.
PendingWork ReadPendingWork(Connection &handheld);

void WalkPendingGroups(CycleContext &context, KitchenTransaction &transaction, const PendingWork &pending);

} // namespace vantro
