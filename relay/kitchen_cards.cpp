#include "relay/kitchen_cards.h"

#include "config/numbers.h"
#include "relay/kitchen_slots.h"
#include "relay/kitchen_ticket.h"

namespace vantro {

namespace {

bool IsMonitor(const Destination &destination)
{
    return destination.kind == DestinationKind::KitchenMonitor;
}

// A half-and-half dish as the ticket names it ("1/2 Calabresa / 1/2
// Mussarela"), in the case the phone wrote; a plain name unchanged.
QString DishName(const QString &name)
{
    if (!name.contains(QStringLiteral("##")))
        return name;
    QStringList parts;
    for (const QString &part : name.split(QStringLiteral("##")))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    const QString fraction = parts.size() >= 2 && parts.size() <= 4 ? QStringLiteral("1/%1 ").arg(parts.size())
                                                                    : QString();
    for (QString &part : parts)
        part.prepend(fraction);
    return parts.join(QStringLiteral(" / "));
}

} // namespace

std::vector<int> MonitorStations(int slot, const Destination &firstDestination, const Routing &routing)
{
    std::vector<int> stations;
    if (slot != 0 && IsMonitor(firstDestination))
        stations.push_back(SlotFirstSelector(slot));
    if (const std::optional<int> second = SlotSecondSelector(slot); second && IsMonitor(routing.destinations[*second]))
        stations.push_back(*second);
    return stations;
}

KitchenCardItem CardItemOf(const GroupRow &item, const QStringList &complements, const QStringList &allergies)
{
    KitchenCardItem card;
    card.quantity = FormatNumber(QStringLiteral("0.##"), item.quant.AsFloat());
    card.product = DishName(item.nomep.AsText());
    const QString note = item.texto.AsText().trimmed();
    if (!NoteLines(note).isEmpty()) // the ticket's rule for "no note"
        card.note = note;
    card.complements = complements;
    card.allergies = allergies;
    return card;
}

} // namespace vantro
