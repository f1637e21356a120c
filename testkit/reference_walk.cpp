/*
 * Runs the reference kitchen walk: table keys and waiters are read once, then one ticket group
 * runs per table, waiter and slot, whatever is pending.
 */
#include "testkit/reference_walk.h"

#include "relay/walk_steps.h"

namespace vantro::test {

void WalkTicketGroups(CycleContext &context, KitchenTransaction &transaction, const PendingWork &)
{
    // Both read before the first group starts the kitchen transaction.
    const std::vector<QString> tableKeys = ReadTableKeys(context.datasets.Logon);
    const std::vector<Waiter> waiters = ReadWaiters(context.datasets.Logon);
    for (const QString &tableKey : tableKeys) {
        for (const Waiter &waiter : waiters) {
            // Slots 0 to 5 inclusive, so 2 tables and 3 waiters give 36 groups.
            for (int slot = 0; slot <= 5; ++slot)
                RunTicketGroup(context, transaction, tableKey, waiter, slot);
        }
    }
}

} // namespace vantro::test
