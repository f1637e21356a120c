#pragma once
// The kitchen display's card of a ticket group, from the relay's rows: each
// item as the ticket shows it. The stations that get one are the slot's
// monitor selectors (relay/kitchen_slots.h). The display's store
// writes it (display/store/card_writer.h).
#include "display/store/card_writer.h"
#include "relay/handheld_rows.h"

#include <QStringList>

namespace vantro {

// A group's item as the ticket shows it, with the complements read for it
// and the allergy words found in them.
StoredItem CardItemOf(const GroupRow &item, const QStringList &complements, const QStringList &allergies);

} // namespace vantro
