#include "relay/walk_steps.h"

#include "relay/kitchen_slots.h"
#include "relay/table_key.h"
#include "relay/ticket_group.h"

namespace vantro {

// SetSql closes the query, so each Open runs the statement afresh.
void OpenTables(Datasets &data)
{
    data.TabMesa.SetSql(QStringLiteral("select * from CabMesa "));
    data.TabMesa.Open();
}

void OpenWaiters(Datasets &data)
{
    data.Vendedor.SetSql(QStringLiteral("select * from vendedor "));
    data.Vendedor.Open();
}

QString CurrentTableKey(const Datasets &data)
{
    return TableKey(data.TabMesa.FieldByName(QStringLiteral("mesa")).AsText());
}

Waiter CurrentWaiter(const Datasets &data)
{
    return {data.Vendedor.FieldByName(QStringLiteral("Nome")).AsText(),
            data.Vendedor.FieldByName(QStringLiteral("codigo")).AsText()};
}

void RunTicketGroup(CycleContext &context, const QString &tableKey, const Waiter &waiter, int slot)
{
    // "EXCLUIR" marks rows already relayed; an open table by that name would
    // copy and print them a second time.
    if (ComparedKey(tableKey) == QStringLiteral("EXCLUIR"))
        return;
    TicketGroup group;
    group.tableKey = tableKey;
    group.waiterName = waiter.name;
    group.waiterCode = waiter.code;
    group.slot = slot;
    group.firstDestination = SlotFirstDestination(slot, context.routing);
    RelayTicketGroup(context, group);
}

} // namespace vantro
