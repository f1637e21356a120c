#pragma once
// The kitchen display's card of a ticket group, from the relay's rows: the
// stations that get one (each kitchen destination of the slot that is the
// kitchen monitor) and each item as the ticket shows it. The display's store
// writes it (display/store/card_writer.h).
#include "config/routing.h"
#include "display/store/card_writer.h"
#include "relay/handheld_rows.h"

#include <QStringList>
#include <vector>

namespace vantro {

// Stations (selectors 1 to 4) of a slot whose destination is the kitchen
// monitor: the first destination as read when the slot's turn began, slot
// 5's second as the routing holds it now.
std::vector<int> MonitorStations(int slot, const Destination &firstDestination, const Routing &routing);

// A group's item as the ticket shows it, with the complements read for it
// and the allergy words found in them.
KitchenCardItem CardItemOf(const GroupRow &item, const QStringList &complements, const QStringList &allergies);

} // namespace vantro
