#pragma once
// Hands a relayed item over to the back office: kitchen monitor rows, the
// copy into the main database's `mesa` under a fresh id, the handheld mark.
#include "relay/handheld_rows.h"
#include "relay/kitchen_transaction.h"

namespace vantro {

// The rows the group claimed, written in the group's transaction under new
// ids from firstId on, in their order, a few items per statement: per item
// its monitor rows ("cozinha2") for each of the slot's destinations that is
// the kitchen monitor, then its copy. firstDestination is the slot's first
// destination, read when the slot's turn began.
void TransferItems(CycleContext &context, KitchenTransaction &transaction, const std::vector<GroupRow> &items,
                   long long firstId, const QString &tableKey, int slot, const Destination &firstDestination);
// Marks the group's handheld rows as relayed, once all are copied.
void MarkRelayed(CycleContext &context, KitchenTransaction &transaction, const std::vector<GroupRow> &items);
// Removes every handheld row marked as relayed, whichever cycle marked it;
// nothing to run when no rows were marked since the last delete.
void DeleteMarkedRows(CycleContext &context);

} // namespace vantro
