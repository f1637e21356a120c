#include "relay/ticket_group.h"

#include "db/database_error.h"
#include "print/dispatch.h"
#include "relay/item_transfer.h"
#include "relay/kitchen_cards.h"
#include "relay/kitchen_slots.h"
#include "relay/kitchen_ticket.h"
#include "relay/kitchen_transaction.h"
#include "relay/print_queue.h"
#include "relay/relay_log.h"

namespace vantro {

namespace {

// Table key and waiter code are compared as text, as their literals were: a
// key longer than the column or a code that is no number matches no row
// instead of failing before any row is read.
const QString GroupQuery = QStringLiteral(
    "select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where mesa = cast(? as varchar(1000)) and "
    "imp = ? and COZINHA = '9' and vend = cast(? as varchar(1000)) order by imp,mesa with lock");

QString Describe(const TicketGroup &group)
{
    return QStringLiteral("table %1, waiter %2, slot %3").arg(group.tableKey, group.waiterCode).arg(group.slot);
}

// Opens the group query inside the transaction; false when another relay or
// client holds one of its rows, or when the query cannot run on these values
// (a waiter code that is not a number): the failed statement is undone by
// the server and the other groups go on.
bool Claim(CycleContext &context, const TicketGroup &group)
{
    Query &items = context.datasets.MesaPalm;
    items.SetSql(GroupQuery);
    items.Bind({group.tableKey, QString::number(group.slot), group.waiterCode});
    try {
        items.Open();
    } catch (const DatabaseError &error) {
        if (error.IsConflict()) {
            qCInfo(relayLog).noquote() << "group" << Describe(group)
                                       << "left for a later cycle: its rows are held by another transaction";
        } else if (error.IsDataError()) {
            qCWarning(relayLog).noquote()
                << "group" << Describe(group) << "cannot be read, left pending:" << error.Message().simplified();
        } else {
            throw;
        }
        return false;
    }
    return true;
}

// The rows of the open group query that are not set aside.
std::vector<int> RowsToRelay(CycleContext &context)
{
    Query &items = context.datasets.MesaPalm;
    std::vector<int> rows;
    int index = 0;
    for (items.First(); !items.Eof(); items.Next(), ++index) {
        if (!context.relay.setAside.Holds(CurrentHandheldRow(items)))
            rows.push_back(index);
    }
    return rows;
}

void MoveTo(Query &items, int row)
{
    items.First();
    for (int i = 0; i < row; ++i)
        items.Next();
}

// The ticket, queued for each of the slot's destinations that prints.
void QueueTicket(CycleContext &context, const TicketGroup &group, const QString &orderNumber)
{
    AppendFeedLines(context.routing, context.buffer);
    PrintJob job{Sender::Kitchen, SlotFirstSelector(group.slot), group.firstDestination, orderNumber, group.tableKey,
                 context.buffer};
    EnqueuePrintJob(context, job);
    if (const std::optional<int> second = SlotSecondSelector(group.slot)) { // read now
        job.selector = *second;
        job.destination = context.routing.destinations[*second];
        EnqueuePrintJob(context, job);
    }
}

// Everything the group writes, inside the open transaction; the order number.
QString WriteGroup(CycleContext &context, const TicketGroup &group, const std::vector<int> &rows)
{
    const QString orderNumber = StartKitchenTicket(context, group.tableKey, group.waiterName);
    // Kitchen display: the group's card, beside its monitor rows.
    const std::vector<int> stations = context.relay.kitchenCardsMissing
                                          ? std::vector<int>{}
                                          : MonitorStations(group.slot, group.firstDestination, context.routing);
    KitchenCard card{orderNumber, group.tableKey, group.waiterName, context.clock.Now(), {}};
    Query &items = context.datasets.MesaPalm;
    for (const int row : rows) {
        MoveTo(items, row);
        AppendItemBlock(context, items);
        if (!stations.empty())
            card.items.push_back(CardItemOf(items, context.datasets.Complemento));
        TransferItem(context, items, group.tableKey, group.slot, group.firstDestination);
    }
    if (!stations.empty()) {
        WriteKitchenCards(context.datasets.mainStatement, card, stations);
        context.relay.kitchenCardsWritten = true;
    }
    QueueTicket(context, group, orderNumber);
    return orderNumber;
}

void SetAside(CycleContext &context, const TicketGroup &group, Query &items, const std::vector<int> &rows,
              const DatabaseError &error)
{
    SetAsideOrder order;
    order.tableKey = group.tableKey;
    order.waiterName = group.waiterName;
    order.slot = group.slot;
    order.reason = error.Message();
    order.since = context.clock.Now();
    for (const int row : rows) {
        MoveTo(items, row);
        order.rows.push_back(CurrentHandheldRow(items));
        order.itemNames << items.FieldByName(QStringLiteral("Nomep")).AsText();
    }
    qCWarning(relayLog).noquote() << "group" << Describe(group) << "set aside," << rows.size()
                                  << "item(s) left pending:" << error.Message();
    context.relay.setAside.Add(std::move(order));
}

} // namespace

void RelayTicketGroup(CycleContext &context, const TicketGroup &group)
{
    OpenKitchenTransaction(context);
    if (!Claim(context, group))
        return;
    const std::vector<int> rows = RowsToRelay(context);
    if (rows.empty())
        return;
    BeginGroup(context);
    context.relay.Step(RelayStep::GroupClaimed);

    QString orderNumber;
    try {
        orderNumber = WriteGroup(context, group, rows);
    } catch (const DatabaseError &error) {
        if (!error.IsDataError())
            throw;
        UndoGroup(context);
        SetAside(context, group, context.datasets.MesaPalm, rows, error);
        return;
    }
    QStringList destinations{group.firstDestination.text};
    if (const std::optional<int> second = SlotSecondSelector(group.slot))
        destinations << context.routing.destinations[*second].text;
    context.relay.relayedGroups << QStringLiteral("relayed order %1 %2 items %3 destinations %4")
                                       .arg(orderNumber, Describe(group))
                                       .arg(rows.size())
                                       .arg(destinations.join(QStringLiteral(", ")));
}

} // namespace vantro
