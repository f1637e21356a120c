#pragma once
// One ticket group: the pending items of one table key, one waiter and one
// printer slot, relayed onto one kitchen ticket within the kitchen phase's
// transaction over both databases.
#include "relay/kitchen_transaction.h"

namespace vantro {

struct TicketGroup {
    QString tableKey;
    QString waiterName;
    QString waiterCode; // vendedor.codigo read as text, as the group query quotes it
    int slot = 0;
    Destination firstDestination; // read when the slot's turn began
};

// Claims the group's pending rows in the transaction (locking them), then
// writes the ticket and, per item, its block, monitor rows and copy, then
// marks the rows and queues the ticket; the transaction's commit makes it all lasting, and
// the cycle then sends the ticket. Rows another relay holds leave the group
// to a later cycle. A group that fails on its own data is undone and set
// aside; any other error goes on to the caller, whose cycle then rolls back.
void RelayTicketGroup(CycleContext &context, KitchenTransaction &transaction, const TicketGroup &group);

} // namespace vantro
