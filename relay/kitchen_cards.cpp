#include "relay/kitchen_cards.h"

#include "config/numbers.h"
#include "relay/kitchen_ticket.h"

namespace vantro {

namespace {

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

StoredItem CardItemOf(const GroupRow &item, const QStringList &complements, const QStringList &allergies)
{
    StoredItem card;
    card.quantity = FormatNumber(QStringLiteral("0.##"), item.quant.AsFloat());
    card.product = DishName(item.nomep.AsText());
    const QString note = item.texto.AsText().trimmed();
    if (!NoteLines(note).isEmpty()) // the ticket's rule for "no note"
        card.note = note;
    card.complements = complements;
    card.allergies = allergies.join(QStringLiteral(", "));
    return card;
}

} // namespace vantro
