#pragma once
// A kitchen display card on paper, through the durable print queue: a
// heading that says why it is on paper, its station, then the card as a
// kitchen ticket shows an order. The display queues it for the relay of
// this program with EnqueuePrintJobFor (relay/print_queue.h) on its own
// attachment, then asks the relay to send at once
// (KitchenDisplay::PrintJobsQueued); display/paper/paper_fallback.cpp does.
#include "display/store/card_rows.h"
#include "relay/print_queue.h"

namespace vantro {

// A card no screen of its station acknowledged in time.
inline const QString UnseenCardHeading = QStringLiteral("*** TELA SEM RESPOSTA ***");

// The job goes to `printer` for the card's station (its selector) in the
// kitchen's font size.
PrintJob CardPrintJob(const QString &heading, const StoredCard &card, const Destination &printer, int fontSize);

} // namespace vantro
