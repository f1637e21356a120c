#include "testkit/reference_walk.h"

#include "relay/walk_steps.h"

namespace vantro::test {

void WalkTicketGroups(CycleContext &context, const PendingWork &)
{
    Datasets &data = context.datasets;
    for (OpenTables(data); !data.TabMesa.Eof(); data.TabMesa.Next()) {
        for (OpenWaiters(data); !data.Vendedor.Eof(); data.Vendedor.Next()) {
            for (int slot = 0; slot <= 5; ++slot) {
                const QString tableKey = CurrentTableKey(data);
                RunTicketGroup(context, tableKey, CurrentWaiter(data), slot);
            }
        }
    }
}

} // namespace vantro::test
