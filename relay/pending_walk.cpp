/*
 * Reads the handheld database's rows marked as kitchen items or as bill requests. A bill row only
 * sets a flag, while each kitchen item is kept both as a group candidate and as a plain item.
 * WalkPendingGroups reads the open tables and waiters from the main database and notes as stranded
 * any item none of them can take. It then runs RunTicketGroup only for the table, waiter and slot
 * combinations where the candidates say items may lie.
 */
#include "relay/pending_walk.h"

#include "db/sql_text.h"
#include "relay/handheld_rows.h"
#include "relay/set_aside.h"
#include "relay/walk_steps.h"

namespace vantro {

namespace {

std::optional<QString> Nullable(const Field &field)
{
    // A NULL column becomes nullopt rather than empty text, so a missing value stays distinct from
    // an empty one.
    return field.IsNull() ? std::nullopt : std::optional<QString>(field.AsText());
}

PendingItem CurrentItem(const Query &rows)
{
    // The columns mesa, vend and imp fill table, waiterCode and slot, which NoteStranded reads
    // back under those names.
    return {CurrentRowKey(rows), Nullable(rows.FieldByName(QStringLiteral("mesa"))),
            Nullable(rows.FieldByName(QStringLiteral("vend"))), Nullable(rows.FieldByName(QStringLiteral("imp"))),
            rows.FieldByName(QStringLiteral("nomep")).AsText()};
}

// The pending items no group of these tables and waiters can take.
void NoteStranded(CycleContext &context, const std::vector<PendingItem> &items, const std::vector<QString> &tableKeys,
                  const std::vector<QString> &waiterCodes)
{
    for (const PendingItem &item : items) {
        // Only items with a reason are recorded, with empty text where a column was NULL.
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

PendingWork ReadPendingWork(Connection &handheld)
{
    Query rows(handheld, Autocommit, QStringLiteral("pendentes"));
    rows.KeepPrepared();
    // The db_key is read as RELAY_KEY so that CurrentRowKey can identify each row.
    rows.Reopen(QStringLiteral("select mesa, vend, imp, cozinha, nomep, rdb$db_key as RELAY_KEY from mesa where "
                               "COZINHA in (")
                + QuoteSql(CozinhaText(HandheldRequest::KitchenItem)) + QStringLiteral(", ")
                + QuoteSql(CozinhaText(HandheldRequest::Bill)) + QStringLiteral(")"));
    PendingWork work;
    for (; !rows.Eof(); rows.Next()) {
        // Every row a group query can return is a kitchen item, marked rows included.
        if (RequestOf(rows.FieldByName(QStringLiteral("cozinha")).AsText()) == HandheldRequest::Bill) {
            work.billRequested = true;
            continue;
        }
        work.kitchenItems.Add(rows.FieldByName(QStringLiteral("mesa")), rows.FieldByName(QStringLiteral("vend")),
                              rows.FieldByName(QStringLiteral("imp")));
        work.items.push_back(CurrentItem(rows));
    }
    return work;
}

void WalkPendingGroups(CycleContext &context, KitchenTransaction &transaction, const PendingWork &pending)
{
    // With nothing pending, the open room is not read and no group query runs.
    if (pending.items.empty())
        return;
    const auto [tableKeys, waiters] = ReadOpenRoom(context.datasets.Logon);
    // With no open table, every item is checked against empty lists.
    if (tableKeys.empty()) {
        NoteStranded(context, pending.items, {}, {});
        return;
    }
    std::vector<QString> waiterCodes;
    for (const Waiter &waiter : waiters)
        waiterCodes.push_back(waiter.code);
    NoteStranded(context, pending.items, tableKeys, waiterCodes);

    for (const QString &tableKey : tableKeys) {
        const TableCandidates candidates = pending.kitchenItems.ForTable(tableKey);
        for (const Waiter &waiter : waiters) {
            // The waiter code may not yield a whole number, and MayHoldItems takes the optional as
            // it comes.
            const std::optional<int> code = SureWholeNumber(waiter.code);
            // Six slots, 0 to 5, are tried for each table and waiter pair.
            for (int slot = 0; slot <= 5; ++slot) {
                if (candidates.MayHoldItems(code, slot))
                    RunTicketGroup(context, transaction, tableKey, waiter, slot);
            }
        }
    }
}

} // namespace vantro
