#pragma once
// Kitchen slots: each pending item names one, and a slot stands for the
// panel's selectors (index 0 being the bill's) whose destinations take its
// ticket: slots 1..4 kitchen selectors 1..4, slot 5 selectors 1 and 2, slot 0
// none.
#include "config/routing.h"

#include <optional>
#include <vector>

namespace vantro {

// Selector of the slot's first destination; -1 for slot 0.
int SlotFirstSelector(int slot);
// Selector of slot 5's second destination; none for the other slots.
std::optional<int> SlotSecondSelector(int slot);
// The slot's first destination; nowhere for slot 0.
Destination SlotFirstDestination(int slot, const Routing &routing);
// The slot's selectors (1 to 4) whose destination is the kitchen monitor:
// the first as firstDestination says (read when the slot's turn began),
// slot 5's second as the routing holds it now. Each gets the item's monitor
// rows and, as its station, the kitchen display's card.
std::vector<int> SlotMonitorSelectors(int slot, const Destination &firstDestination, const Routing &routing);

} // namespace vantro
