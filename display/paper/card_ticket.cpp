/*
 * Builds one kitchen print job for a display card, in the given font size. Its lines are the
 * heading, the station name and the usual ticket header, then one block per item.
 */
#include "display/paper/card_ticket.h"

#include "display/model/station_watch.h"
#include "relay/kitchen_ticket.h"

namespace vantro {

PrintJob CardPrintJob(const QString &heading, const StoredCard &card, const Destination &printer, int fontSize)
{
    PrintJob job;
    job.sender = Sender::Kitchen;
    job.selector = card.station;
    job.destination = printer;
    job.orderNumber = card.orderNumber;
    job.table = card.table;
    job.buffer.fontSize = fontSize;
    job.buffer.lines = QStringList{heading, StationName(card.station)}
                       + KitchenTicketHeader(card.orderNumber, card.table, card.waiter, card.relayedAt);
    for (const StoredItem &item : card.items) {
        // Allergies are stored joined by ", "; splitting an empty string would give one empty
        // entry, hence the check.
        const QStringList allergies = item.allergies.isEmpty() ? QStringList()
                                                               : item.allergies.split(QStringLiteral(", "));
        AppendItemBlock(job.buffer, item.product, QStringLiteral("QTD: ") + item.quantity, item.complements, item.note,
                        allergies);
    }
    return job;
}

} // namespace vantro
