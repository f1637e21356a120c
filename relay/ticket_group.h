#pragma once
// One ticket group: the pending items of one table key, one waiter and one
// printer slot, relayed onto one kitchen ticket.
#include "relay/cycle_context.h"

namespace vantro {

struct TicketGroup {
    QString tableKey;
    QString waiterName;
    int slot = 0;
    QString firstDestination; // read when the slot's turn began
};

// Relays the rows of the open group query `items`: ticket header, then per
// item its block and its transfer, then the ticket to the slot's destinations.
// Nothing happens for an empty query. When an item fails, the items already
// transferred are sent on their ticket before the error goes on: the back
// office bills them, so the kitchen must see them.
void RelayTicketGroup(CycleContext &context, Query &items, const TicketGroup &group);

} // namespace vantro
