/*
 * Keeps a list of cards awaiting acknowledgement, each with the moment it falls due for paper.
 * Start fills the list from the store, Expect adds announced cards and Seen removes acknowledged
 * ones. QueueOverdue, called again and again, hands each due card to Queue for its station's
 * backup printer and drops it from the list. The store and the clock are held by reference and
 * must outlive the object.
 */
#include "display/paper/paper_fallback.h"

#include "display/model/station_watch.h"
#include "display/paper/card_ticket.h"
#include "display/store/display_log.h"

#include <algorithm>

namespace vantro {

PaperFallback::PaperFallback(KitchenCardStore &store, QByteArray owner, const Clock &clock, std::chrono::seconds after)
    : store_(store),
      owner_(std::move(owner)),
      clock_(clock),
      after_(after)
{
}

void PaperFallback::Start()
{
    if (after_.count() == 0)
        return;
    const QDateTime now = clock_.Now();
    const QDateTime due = now.addSecs(after_.count());
    // Clearing first lets Start run again without doubling cards; the max() gives each card at
    // least the full wait from now.
    pending_.clear();
    for (const UnseenCard &card : store_.UnseenCards(now.addSecs(-kServiceHours * 3600)))
        pending_.push_back({card.id, card.station, std::max(card.shown.addSecs(after_.count()), due)});
}

void PaperFallback::Expect(const std::vector<StoredCard> &cards)
{
    if (after_.count() == 0)
        return;
    const QDateTime due = clock_.Now().addSecs(after_.count());
    for (const StoredCard &card : cards)
        pending_.push_back({card.id, card.station, due});
}

void PaperFallback::Seen(const QList<long long> &cardIds)
{
    std::erase_if(pending_, [&cardIds](const Pending &card) { return cardIds.contains(card.id); });
}

int PaperFallback::QueueOverdue()
{
    const QDateTime now = clock_.Now();
    int queued = 0;
    for (auto card = pending_.begin(); card != pending_.end();) {
        if (card->due > now) {
            ++card;
            continue;
        }
        // Only stations 1 to 4 index the backups; any other station gets no printer.
        const std::optional<Destination> &printer = card->station >= 1 && card->station <= 4
                                                        ? routing_.backups[std::size_t(card->station)]
                                                        : std::nullopt;
        if (printer && Sends(*printer, Sender::Kitchen) && Queue(*card, *printer))
            ++queued;
        // Erased whether or not it was queued; a DatabaseError thrown by Queue leaves the loop
        // before this line, so that card stays and is tried again.
        card = pending_.erase(card); // decided: queued, seen, bumped or no printer to go to
    }
    return queued;
}

bool PaperFallback::Queue(const Pending &card, const Destination &printer)
{
    const std::vector<StoredCard> cards = store_.Cards({card.id});
    // No row means the card is gone from the store, so there is nothing to print.
    if (cards.empty())
        return false;
    const PrintJob job = CardPrintJob(UnseenCardHeading, cards.front(), printer, routing_.kitchenFontSize);
    // The job is queued in the same statement as this update, which marks the card only while it
    // is unacknowledged, unmarked and not bumped.
    const PrintQueueGuard
        guard{QStringLiteral("update MONITOR_CARTAO set SEM_TELA = :SEM_TELA_EM where ID = :CARTAO and VISTO is null "
                             "and SEM_TELA is null and ESTADO <> '%1'")
                  .arg(kCardStates.Text(CardState::Bumped)),
              {{QStringLiteral("SEM_TELA_EM"), QStringLiteral("timestamp"),
                clock_.Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
               {QStringLiteral("CARTAO"), QStringLiteral("integer"), card.id}}};
    if (!EnqueuePrintJobFor(store_.Attachment(), owner_, job, guard))
        return false;
    qCWarning(DisplayLog()).noquote() << QStringLiteral(
                                             "monitor da cozinha: %1, pedido %2 mesa %3 sem tela que o visse "
                                             "em %4 s: na fila da impressora reserva \"%5\"")
                                             .arg(StationName(card.station), job.orderNumber, job.table)
                                             .arg(after_.count())
                                             .arg(printer.port ? printer.port->Display() : printer.text);
    return true;
}

} // namespace vantro
