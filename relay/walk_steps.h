#pragma once
// The steps both kitchen walks take, so that they run the same statements:
// the open tables, the waiters and one (table, waiter, slot) turn.
#include "relay/cycle_context.h"

namespace vantro {

struct Waiter {
    QString name;
    QString code; // vendedor.codigo read as text, as the group query quotes it
};

// TabMesa on "select * from CabMesa ", the first row current.
void OpenTables(Datasets &data);
// Vendedor on "select * from vendedor ", the first row current.
void OpenWaiters(Datasets &data);
QString CurrentTableKey(const Datasets &data);
Waiter CurrentWaiter(const Datasets &data);

// One turn: reads the slot's first destination and relays the group's rows
// onto one ticket. A table keyed like the mark of relayed rows has no turn.
void RunTicketGroup(CycleContext &context, const QString &tableKey, const Waiter &waiter, int slot);

} // namespace vantro
