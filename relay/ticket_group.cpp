#include "relay/ticket_group.h"

#include "db/database_error.h"
#include "db/generator_ids.h"
#include "db/sql_text.h"
#include "print/dispatch.h"
#include "relay/handheld_rows.h"
#include "relay/item_transfer.h"
#include "relay/kitchen_cards.h"
#include "relay/kitchen_slots.h"
#include "relay/kitchen_ticket.h"
#include "relay/print_queue.h"
#include "relay/relay_log.h"

namespace vantro {

namespace {

// Table key and waiter code are compared as text, as their literals were: a
// key longer than the column or a code that is no number matches no row
// instead of failing before any row is read.
QString GroupQuery()
{
    return QStringLiteral("select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where mesa = cast(? as "
                          "varchar(1000)) and imp = ? and COZINHA = ")
           + QuoteSql(CozinhaText(HandheldRequest::KitchenItem))
           + QStringLiteral(" and vend = cast(? as varchar(1000)) order by imp,mesa with lock");
}

QString Describe(const TicketGroup &group)
{
    return QStringLiteral("mesa %1, garçom %2, setor %3").arg(group.tableKey, group.waiterCode).arg(group.slot);
}

// The group's rows, read and locked inside the transaction; nullopt when
// another relay or client holds one of them, or when the query cannot run
// on these values (a waiter code that is not a number): the failed
// statement is undone by the server and the other groups go on.
std::optional<std::vector<GroupRow>> ClaimRows(KitchenTransaction &transaction, const TicketGroup &group)
{
    Query &items = transaction.Handheld();
    items.SetSql(GroupQuery());
    items.Bind({group.tableKey, QString::number(group.slot), group.waiterCode});
    try {
        items.Open();
    } catch (const DatabaseError &error) {
        if (error.IsConflict()) {
            qCInfo(relayLog).noquote() << "grupo" << Describe(group)
                                       << "fica para um próximo ciclo: suas linhas estão presas em outra transação";
        } else if (error.IsDataError()) {
            qCWarning(relayLog).noquote()
                << "grupo" << Describe(group) << "não pode ser lido, fica pendente:" << error.Message().simplified();
        } else {
            throw;
        }
        return std::nullopt;
    }
    std::vector<GroupRow> rows = ReadGroupRows(items);
    items.Close();
    return rows;
}

// The claimed rows that are not set aside.
std::vector<GroupRow> RowsToRelay(CycleContext &context, std::vector<GroupRow> claimed)
{
    std::erase_if(claimed, [&](const GroupRow &row) { return context.relay.setAside.Holds(row.handheld); });
    return claimed;
}

// The ticket, queued for each of the slot's destinations that prints and
// claimed for the delivery after the commit.
void QueueTicket(CycleContext &context, Query &inTransaction, const TicketGroup &group, RelayedGroup &relayed)
{
    AppendFeedLines(context.routing, context.buffer);
    PrintJob job{Sender::Kitchen,        SlotFirstSelector(group.slot),
                 group.firstDestination, relayed.orderNumber,
                 group.tableKey,         context.buffer};
    const auto queue = [&] {
        if (std::optional<ClaimedPrintJob> claimed = EnqueueClaimedPrintJob(context, inTransaction, job))
            relayed.tickets.push_back(std::move(*claimed));
        relayed.destinations << job.destination.text;
    };
    queue();
    if (const std::optional<int> second = SlotSecondSelector(group.slot)) { // read now
        job.selector = *second;
        job.destination = context.routing.destinations[*second];
        queue();
    }
}

// Everything the group writes, inside the transaction: the ticket's header,
// per item its block on the ticket and its rows in both databases, then the
// ticket in the print queue.
RelayedGroup WriteGroup(CycleContext &context, KitchenTransaction &transaction, const TicketGroup &group,
                        const std::vector<GroupRow> &rows)
{
    RelayedGroup relayed{StartKitchenTicket(context, group.tableKey, group.waiterName),
                         group.tableKey,
                         group.waiterCode,
                         group.slot,
                         int(rows.size()),
                         {},
                         {},
                         {}};
    // Kitchen display: the group's card, beside its monitor rows.
    const std::vector<int> stations = context.relay.kitchenCardsMissing
                                          ? std::vector<int>{}
                                          : SlotMonitorSelectors(group.slot, group.firstDestination, context.routing);
    StoredCard card;
    card.orderNumber = relayed.orderNumber;
    card.table = group.tableKey;
    card.waiter = group.waiterName;
    card.relayedAt = context.clock.Now();
    const std::vector<QStringList> complements = ReadComplements(transaction, rows);
    // Every copy's id, from the back office's generator of item ids.
    const long long firstId = DrawIds(transaction.Main(), QStringLiteral("MESA"), QStringLiteral("GeraID"),
                                      int(rows.size()));
    const AllergyWords &allergyWords = context.relay.allergyWords.Current(context.root);
    QStringList cardAllergies; // of any item, each once
    for (size_t item = 0; item < rows.size(); ++item) {
        const QStringList allergies = allergyWords.Find(complements[item] + QStringList{rows[item].texto.AsText()});
        AppendItemBlock(context.buffer, rows[item], complements[item], allergies);
        if (stations.empty())
            continue;
        card.items.push_back(CardItemOf(rows[item], complements[item], allergies));
        for (const QString &word : allergies) {
            if (!cardAllergies.contains(word))
                cardAllergies << word;
        }
    }
    card.allergies = cardAllergies.join(QStringLiteral(", "));
    TransferItems(context, transaction, rows, firstId, group.tableKey, group.slot, group.firstDestination);
    MarkRelayed(context, transaction, rows);
    relayed.cards = WriteKitchenCards(transaction.Main(), card, stations);
    QueueTicket(context, transaction.Main(), group, relayed);
    return relayed;
}

void SetAside(CycleContext &context, const TicketGroup &group, const std::vector<GroupRow> &rows,
              const DatabaseError &error)
{
    SetAsideOrder order;
    order.tableKey = group.tableKey;
    order.waiterName = group.waiterName;
    order.slot = group.slot;
    order.reason = error.Message();
    order.since = context.clock.Now();
    for (const GroupRow &row : rows) {
        order.rows.push_back(row.handheld);
        order.itemNames << row.nomep.AsText();
    }
    qCWarning(relayLog).noquote() << "grupo" << Describe(group) << "posto de lado," << rows.size()
                                  << "item(ns) pendente(s):" << error.Message();
    context.relay.setAside.Add(std::move(order));
}

} // namespace

void RelayTicketGroup(CycleContext &context, KitchenTransaction &transaction, const TicketGroup &group)
{
    std::optional<std::vector<GroupRow>> claimed = ClaimRows(transaction, group);
    if (!claimed)
        return;
    const std::vector<GroupRow> rows = RowsToRelay(context, std::move(*claimed));
    if (rows.empty())
        return;
    transaction.BeginGroup();
    context.relay.Step(RelayStep::GroupClaimed);
    try {
        transaction.AddRelayed(WriteGroup(context, transaction, group, rows));
    } catch (const DatabaseError &error) {
        if (!error.IsDataError())
            throw;
        transaction.UndoGroup();
        SetAside(context, group, rows, error);
    }
}

} // namespace vantro
