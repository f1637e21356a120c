#pragma once
// The kitchen display's card of a ticket group: written with the group's
// monitor rows, in the same transaction, so a card exists exactly when its
// items were relayed. One card per station of the kitchen monitor (1 to 4).
#include "db/query.h"
#include "display/store/card_rows.h"

#include <vector>

namespace vantro {

// Writes `card` (its order, table, waiter, relay time, allergy words and
// items' texts) for each station with `statement`, inside the transaction its
// connection has open: the card and its first items in one statement, which
// draws the ids. The cards as stored, with their ids and their items' ids,
// in the order of the stations; their texts cut to the columns' widths.
std::vector<StoredCard> WriteKitchenCards(Query &statement, const StoredCard &card, const std::vector<int> &stations);

} // namespace vantro
