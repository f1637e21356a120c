#pragma once
// The steps both kitchen walks take, so that they run the same statements:
// the open tables, the waiters and one (table, waiter, slot) turn.
#include "relay/kitchen_transaction.h"

namespace vantro {

struct Waiter {
    QString name;
    QString code; // vendedor.codigo read as text, as the group query quotes it
};

// The table keys of the open bills ("select * from CabMesa "), in the
// database's order.
std::vector<QString> ReadTableKeys(Connection &main);
// The waiters ("select * from vendedor "), in the database's order.
std::vector<Waiter> ReadWaiters(Connection &main);

struct OpenRoom {
    std::vector<QString> tableKeys;
    std::vector<Waiter> waiters; // none read when no table is open
};
// Both of the above in one statement, each in the database's order, run
// with `statement` (in its transaction).
OpenRoom ReadOpenRoom(Query &statement);

// One turn: reads the slot's first destination and relays the group's rows
// onto one ticket. A table keyed like the mark of relayed rows has no turn.
void RunTicketGroup(CycleContext &context, KitchenTransaction &transaction, const QString &tableKey,
                    const Waiter &waiter, int slot);

} // namespace vantro
