#include "relay/pending_walk.h"

#include "db/sql_text.h"
#include "relay/set_aside.h"
#include "relay/walk_steps.h"

namespace vantro {

namespace {

std::optional<QString> Nullable(const Field &field)
{
    return field.IsNull() ? std::nullopt : std::optional<QString>(field.AsText());
}

PendingItem CurrentItem(const Query &rows)
{
    return {CurrentRowKey(rows), Nullable(rows.FieldByName(QStringLiteral("mesa"))),
            Nullable(rows.FieldByName(QStringLiteral("vend"))), Nullable(rows.FieldByName(QStringLiteral("imp"))),
            rows.FieldByName(QStringLiteral("nomep")).AsText()};
}

// The pending items no group of these tables and waiters can take.
void NoteStranded(CycleContext &context, const std::vector<PendingItem> &items, const std::vector<QString> &tableKeys,
                  const std::vector<QString> &waiterCodes)
{
    for (const PendingItem &item : items) {
        if (const std::optional<StrandedReason> reason = WhyStranded(item, tableKeys, waiterCodes)) {
            context.relay.stranded.Found({item.rowKey,
                                          item.table.value_or(QString()),
                                          item.waiterCode.value_or(QString()),
                                          item.slot.value_or(QString()),
                                          item.product,
                                          *reason,
                                          {}});
        }
    }
}

} // namespace

PendingWork ReadPendingWork(Query &mesaPalm)
{
    mesaPalm.SetSql(QStringLiteral("select mesa, vend, imp, cozinha, nomep, rdb$db_key as RELAY_KEY from mesa where "
                                   "COZINHA in (")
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
        work.items.push_back(CurrentItem(mesaPalm));
    }
    return work;
}

void WalkPendingGroups(CycleContext &context, const PendingWork &pending)
{
    Datasets &data = context.datasets;
    if (pending.items.empty())
        return;
    OpenTables(data);
    if (data.TabMesa.Eof()) {
        NoteStranded(context, pending.items, {}, {});
        return;
    }

    std::vector<QString> tableKeys;
    for (; !data.TabMesa.Eof(); data.TabMesa.Next())
        tableKeys.push_back(CurrentTableKey(data));
    std::vector<Waiter> waiters;
    std::vector<QString> waiterCodes;
    for (OpenWaiters(data); !data.Vendedor.Eof(); data.Vendedor.Next()) {
        waiters.push_back(CurrentWaiter(data));
        waiterCodes.push_back(waiters.back().code);
    }
    NoteStranded(context, pending.items, tableKeys, waiterCodes);

    for (const QString &tableKey : tableKeys) {
        const TableCandidates candidates = pending.kitchenItems.ForTable(tableKey);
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
