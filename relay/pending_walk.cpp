#include "relay/pending_walk.h"

#include "db/sql_text.h"
#include "relay/walk_steps.h"

namespace vantro {

PendingWork ReadPendingWork(Query &mesaPalm)
{
    mesaPalm.SetSql(QStringLiteral("select mesa, vend, imp, cozinha from mesa where COZINHA in (")
                    + QuoteSql(QStringLiteral("9")) + QStringLiteral(", ") + QuoteSql(QStringLiteral("7"))
                    + QStringLiteral(")"));
    mesaPalm.Open();
    PendingWork work;
    for (; !mesaPalm.Eof(); mesaPalm.Next()) {
        // Every row a group query can return has COZINHA "9", marked rows included.
        if (mesaPalm.FieldByName(QStringLiteral("cozinha")).AsText() == QStringLiteral("7")) {
            work.billRequested = true;
            continue;
        }
        work.kitchenItems.Add(mesaPalm.FieldByName(QStringLiteral("mesa")),
                              mesaPalm.FieldByName(QStringLiteral("vend")),
                              mesaPalm.FieldByName(QStringLiteral("imp")));
    }
    return work;
}

void WalkPendingGroups(CycleContext &context, const GroupCandidates &pending)
{
    Datasets &data = context.datasets;
    if (pending.Empty())
        return;
    OpenTables(data);
    if (data.TabMesa.Eof())
        return;

    std::vector<QString> tableKeys;
    for (; !data.TabMesa.Eof(); data.TabMesa.Next())
        tableKeys.push_back(CurrentTableKey(data));
    std::vector<Waiter> waiters;
    for (OpenWaiters(data); !data.Vendedor.Eof(); data.Vendedor.Next())
        waiters.push_back(CurrentWaiter(data));

    for (const QString &tableKey : tableKeys) {
        const TableCandidates candidates = pending.ForTable(tableKey);
        for (const Waiter &waiter : waiters) {
            const std::optional<int> code = SureWholeNumber(waiter.code);
            for (int slot = 0; slot <= 5; ++slot) {
                if (candidates.MayHoldItems(code, slot))
                    RunTicketGroup(context, tableKey, waiter, slot);
            }
        }
    }
}

} // namespace vantro
