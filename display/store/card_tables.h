#pragma once
// The kitchen display's tables: made at start-up and whenever the relay
// attaches, as one of the program's own objects (upgrade/own_objects.h).
#include "db/datasets.h"

namespace vantro {

// The kitchen display's cards and their items on the main database, with
// the generator of card ids, when missing; throws when it cannot.
void CreateKitchenCardTables(Datasets &datasets);

} // namespace vantro
