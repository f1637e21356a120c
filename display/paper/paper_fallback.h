#pragma once
// Paper for cards no screen saw. A card that no screen of its station has
// acknowledged within the settings' seconds after it was first shown goes
// to the station's backup printer (its kitchen destination's line of
// ImpReserva.INI) through the durable print queue, headed "*** TELA SEM
// RESPOSTA ***"; it stays on the screens. The card is marked (SEM_TELA) and
// its job queued in one statement, and only while the card is open, not
// acknowledged and not marked: an acknowledgement stored first wins, and no
// restart or second display prints it again. A station without a backup
// printer only shows its alarm (display/model/station_watch.h).
#include "config/platform.h"
#include "config/routing.h"
#include "display/store/kitchen_card_store.h"

#include <QByteArray>

#include <chrono>
#include <vector>

namespace vantro {

class PaperFallback {
public:
    // `after` zero: never on paper. `owner`: the relay that sends the jobs.
    PaperFallback(KitchenCardStore &store, QByteArray owner, const Clock &clock, std::chrono::seconds after);

    // The stations' backup printers and the kitchen's font size.
    void SetRouting(const Routing &routing) { routing_ = routing; }
    // The unseen cards of the current service, read once the store is open.
    // They get the full time from now: after a restart the screens come
    // back and acknowledge what they show. Throws DatabaseError.
    void Start();
    // Cards just announced.
    void Expect(const std::vector<StoredCard> &cards);
    // Cards a screen acknowledged: no paper for them.
    void Seen(const QList<long long> &cardIds);
    // Queues each overdue card whose station has a backup printer; how many
    // it queued. Throws DatabaseError; what it could not queue is tried again.
    int QueueOverdue();

private:
    struct Pending {
        long long id;
        int station;
        QDateTime due;
    };
    bool Queue(const Pending &card, const Destination &printer);

    KitchenCardStore &store_;
    QByteArray owner_;
    const Clock &clock_;
    std::chrono::seconds after_;
    Routing routing_;
    std::vector<Pending> pending_;
};

} // namespace vantro
