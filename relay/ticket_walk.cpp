/*
 * Walks every CabMesa row, every vendedor row and printer slots 0 through 5. For each combination
 * it reopens the MesaPalm dataset on that table, slot and waiter and hands the group to
 * RelayTicketGroup. Tables form the outer loop, waiters the middle one and slots the inner one.
 */
#include "relay/ticket_walk.h"

#include "db/sql_text.h"
#include "print/dispatch.h"
#include "relay/table_key.h"
#include "relay/ticket_group.h"

namespace vantro {

namespace {

// Closes the dataset first so that it takes the new statement. The slot and the kitchen value 9
// are compared as quoted text.
void OpenGroupQuery(Query &mesaPalm, const QString &tableKey, int slot, const QString &waiterCode)
{
    mesaPalm.Close();
    mesaPalm.SetSql(QStringLiteral("select * from mesa where mesa = ") + QuoteSql(tableKey)
                    + QStringLiteral(" and imp = ") + QuoteSql(QString::number(slot))
                    + QStringLiteral(" and COZINHA = ") + QuoteSql(QStringLiteral("9"))
                    + QStringLiteral(" and vend = ") + QuoteSql(waiterCode) + QStringLiteral(" order by imp,mesa "));
    mesaPalm.Open();
}

} // namespace

void WalkTicketGroups(CycleContext &context)
{
    Datasets &data = context.datasets;
    data.TabMesa.Close();
    data.TabMesa.SetSql(QStringLiteral("select * from CabMesa "));
    data.TabMesa.Open();
    for (; !data.TabMesa.Eof(); data.TabMesa.Next()) {
        // Reopened for each table so that the waiter cursor starts again at the first row. With 3
        // tables and 4 waiters this gives 3 × 4 × 6 = 72 group queries.
        data.Vendedor.Close();
        data.Vendedor.SetSql(QStringLiteral("select * from vendedor "));
        data.Vendedor.Open();
        for (; !data.Vendedor.Eof(); data.Vendedor.Next()) {
            for (int slot = 0; slot <= 5; ++slot) {
                TicketGroup group;
                group.slot = slot;
                group.firstDestination = SlotFirstDestination(slot, context.settings);
                group.tableKey = TableKey(data.TabMesa.FieldByName(QStringLiteral("mesa")).AsText());
                group.waiterName = data.Vendedor.FieldByName(QStringLiteral("Nome")).AsText();
                OpenGroupQuery(data.MesaPalm, group.tableKey, slot,
                               data.Vendedor.FieldByName(QStringLiteral("codigo")).AsText());
                RelayTicketGroup(context, data.MesaPalm, group);
            }
        }
    }
}

} // namespace vantro
