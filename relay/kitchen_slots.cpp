/*
 * Maps a kitchen slot to the panel selectors whose destinations take its ticket, and picks out the
 * selectors routed to the kitchen monitor. The first selector's destination comes from
 * firstDestination, which is read when the slot's turn began; the second selector's comes from the
 * live routing.
 */
#include "relay/kitchen_slots.h"

#include "config/fixed_choices.h"

namespace vantro {

int SlotFirstSelector(int slot)
{
    Q_ASSERT(slot >= 0 && slot <= 5);
    // Slot 3 gives 3, slot 5 gives 1 and slot 0 gives -1, which never indexes
    // routing.destinations.
    return slot == 0 ? -1 : slot == 5 ? 1 : slot;
}

std::optional<int> SlotSecondSelector(int slot)
{
    return slot == 5 ? std::optional<int>(2) : std::nullopt;
}

Destination SlotFirstDestination(int slot, const Routing &routing)
{
    // For slot 0 a nowhere destination is built, so -1 is never used as an index.
    return slot == 0 ? MakeDestination(DestinationText(DestinationKind::Nowhere), QString())
                     : routing.destinations[SlotFirstSelector(slot)];
}

std::vector<int> SlotMonitorSelectors(int slot, const Destination &firstDestination, const Routing &routing)
{
    const auto monitor = [](const Destination &destination) {
        return destination.kind == DestinationKind::KitchenMonitor;
    };
    std::vector<int> selectors;
    if (slot != 0 && monitor(firstDestination))
        selectors.push_back(SlotFirstSelector(slot));
    if (const std::optional<int> second = SlotSecondSelector(slot); second && monitor(routing.destinations[*second]))
        selectors.push_back(*second);
    return selectors;
}

} // namespace vantro
