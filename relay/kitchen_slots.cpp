#include "relay/kitchen_slots.h"

#include "config/fixed_choices.h"

namespace vantro {

int SlotFirstSelector(int slot)
{
    Q_ASSERT(slot >= 0 && slot <= 5);
    return slot == 0 ? -1 : slot == 5 ? 1 : slot;
}

std::optional<int> SlotSecondSelector(int slot)
{
    return slot == 5 ? std::optional<int>(2) : std::nullopt;
}

Destination SlotFirstDestination(int slot, const Routing &routing)
{
    return slot == 0 ? MakeDestination(DestinationText(DestinationKind::Nowhere), QString())
                     : routing.destinations[SlotFirstSelector(slot)];
}

} // namespace vantro
