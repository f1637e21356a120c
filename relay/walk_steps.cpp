/*
 * Reads the open table keys and the waiters, either through two autocommit queries or through one
 * union statement. One (table, waiter, slot) turn fills a TicketGroup and passes it to
 * RelayTicketGroup within the given transaction.
 */
#include "relay/walk_steps.h"

#include "relay/handheld_rows.h"
#include "relay/kitchen_slots.h"
#include "relay/table_key.h"
#include "relay/ticket_group.h"

namespace vantro {

std::vector<QString> ReadTableKeys(Connection &main)
{
    Query tables(main, Autocommit, QStringLiteral("mesas abertas"));
    tables.Reopen(QStringLiteral("select * from CabMesa "));
    std::vector<QString> keys;
    // Each CabMesa row gives one key through TableKey, and keys are not deduplicated.
    for (; !tables.Eof(); tables.Next())
        keys.push_back(TableKey(tables.FieldByName(QStringLiteral("mesa")).AsText()));
    return keys;
}

std::vector<Waiter> ReadWaiters(Connection &main)
{
    // Has the same shape as ReadTableKeys: one Waiter per vendedor row, in the order returned.
    Query waiters(main, Autocommit, QStringLiteral("garçons"));
    waiters.Reopen(QStringLiteral("select * from vendedor "));
    std::vector<Waiter> read;
    for (; !waiters.Eof(); waiters.Next())
        read.push_back({waiters.FieldByName(QStringLiteral("Nome")).AsText(),
                        waiters.FieldByName(QStringLiteral("codigo")).AsText()});
    return read;
}

OpenRoom ReadOpenRoom(Connection &main)
{
    Query rows(main, Autocommit, QStringLiteral("mesas abertas e garçons"));
    rows.KeepPrepared();
    // Waiters only with an open table: a room without one runs no group.
    rows.Reopen(QStringLiteral("select 1 as KIND, mesa, null as codigo, null as Nome from CabMesa union all "
                               "select 2, null, codigo, Nome from vendedor where exists (select 1 from CabMesa)"));
    OpenRoom room;
    // Rows are told apart by KIND, not by position, so the database may interleave the two halves
    // of the union. KIND 1 rows carry mesa, and KIND 2 rows carry codigo and Nome.
    for (; !rows.Eof(); rows.Next()) {
        if (rows.FieldByName(QStringLiteral("KIND")).AsInteger() == 1)
            room.tableKeys.push_back(TableKey(rows.FieldByName(QStringLiteral("mesa")).AsText()));
        else
            room.waiters.push_back({rows.FieldByName(QStringLiteral("Nome")).AsText(),
                                    rows.FieldByName(QStringLiteral("codigo")).AsText()});
    }
    return room;
}

void RunTicketGroup(CycleContext &context, KitchenTransaction &transaction, const QString &tableKey,
                    const Waiter &waiter, int slot)
{
    // Relayed rows carry the mark until their delete; an open table keyed
    // like it would copy and print them a second time.
    if (IsRelayedMark(tableKey))
        return;
    TicketGroup group;
    group.tableKey = tableKey;
    group.waiterName = waiter.name;
    group.waiterCode = waiter.code;
    group.slot = slot;
    // Read when the turn starts, so each of a pair's six slots gets its own first destination.
    group.firstDestination = SlotFirstDestination(slot, context.routing);
    RelayTicketGroup(context, transaction, group);
}

} // namespace vantro
