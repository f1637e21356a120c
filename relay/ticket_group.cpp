#include "relay/ticket_group.h"

#include "print/dispatch.h"
#include "relay/item_transfer.h"
#include "relay/kitchen_ticket.h"

namespace vantro {

namespace {

void SendTicket(CycleContext &context, const TicketGroup &group)
{
    SendKitchenTicket(group.slot, group.firstDestination, context.settings, context.buffer, context.printers,
                      context.viewer);
}

} // namespace

void RelayTicketGroup(CycleContext &context, Query &items, const TicketGroup &group)
{
    if (items.Eof())
        return;
    StartKitchenTicket(context, group.tableKey, group.waiterName);
    int transferred = 0;
    qsizetype transferredLines = context.buffer.lines.size();
    for (; !items.Eof(); items.Next()) {
        try {
            AppendItemBlock(context, items);
            TransferItem(context, items, group.tableKey, group.slot, group.firstDestination);
        } catch (...) {
            if (transferred > 0) {
                context.buffer.lines.resize(transferredLines);
                SendTicket(context, group);
            }
            throw;
        }
        ++transferred;
        transferredLines = context.buffer.lines.size();
    }
    SendTicket(context, group);
}

} // namespace vantro
