#include "relay/pending_walk.h"

#include "db/sql_text.h"
#include "relay/group_candidates.h"
#include "relay/walk_steps.h"

namespace vantro {

namespace {

// Every row a group query can return has COZINHA "9", marked rows included.
GroupCandidates ReadPendingItems(Query &mesaPalm)
{
    mesaPalm.SetSql(QStringLiteral("select mesa, vend, imp from mesa where COZINHA = ") + QuoteSql(QStringLiteral("9")));
    mesaPalm.Open();
    GroupCandidates pending;
    for (; !mesaPalm.Eof(); mesaPalm.Next()) {
        pending.Add(mesaPalm.FieldByName(QStringLiteral("mesa")), mesaPalm.FieldByName(QStringLiteral("vend")),
                    mesaPalm.FieldByName(QStringLiteral("imp")));
    }
    return pending;
}

} // namespace

void WalkPendingGroups(CycleContext &context)
{
    Datasets &data = context.datasets;
    // Pending items first: an idle cycle runs this one statement and reads
    // nothing of the main database, whatever the number of open tables and waiters.
    const GroupCandidates pending = ReadPendingItems(data.MesaPalm);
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
