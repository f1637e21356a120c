#pragma once
// Hands a relayed item over to the back office: kitchen monitor rows, the
// copy into the main database's `mesa` under a fresh id, the handheld mark.
#include "relay/cycle_context.h"

namespace vantro {

// The current row of a group query (read with its RDB$DB_KEY, inside the
// group's transaction). firstDestination is the slot's first destination,
// read when the slot's turn began.
void TransferItem(CycleContext &context, const Query &item, const QString &tableKey, int slot,
                  const Destination &firstDestination);
// Removes every handheld row marked "EXCLUIR", whichever cycle marked it;
// nothing to run when no rows were marked since the last delete.
void DeleteMarkedRows(CycleContext &context);

} // namespace vantro
