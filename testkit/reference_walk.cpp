#include "testkit/reference_walk.h"

#include "relay/walk_steps.h"

namespace vantro::test {

void WalkTicketGroups(CycleContext &context, KitchenTransaction &transaction, const PendingWork &)
{
    for (const QString &tableKey : ReadTableKeys(context.datasets.Logon)) {
        for (const Waiter &waiter : ReadWaiters(context.datasets.Logon)) {
            for (int slot = 0; slot <= 5; ++slot)
                RunTicketGroup(context, transaction, tableKey, waiter, slot);
        }
    }
}

} // namespace vantro::test
