#pragma once
// The kitchen display's cards in the main database, on an attachment of the
// display's own. The display alone numbers changes (SEQ): a card the relay
// committed is numbered when announced, every state change takes the next
// number, so a screen that asks for what came after the number it last saw
// gets exactly what it missed.
//
// History kept per card: CRIADO (relayed), MOSTRADO (first announced to the
// screens), VISTO (first acknowledged by a screen that drew it), SEM_TELA
// (queued on paper because no screen acknowledged it in time), PRONTO (its last item marked done; cleared when an item
// is undone or the card recalled), BAIXADO (the last bump: a recalled card keeps it until bumped again, its state says
// it is open), ENTREGUE (delivered at the pass); per item PRONTO (marked done, cleared when undone).
#include "config/platform.h"
#include "db/connection.h"
#include "db/query.h"
#include "display/store/card_rows.h"

#include <QHash>

#include <optional>
#include <vector>

namespace vantro {

// Cards relayed longer ago than this belong to a past service.
inline constexpr int kServiceHours = 12;

// An open card that no screen acknowledged yet and that is not on paper.
struct UnseenCard {
    long long id = 0;
    int station = 0;
    QDateTime shown; // first announced
};

class KitchenCardStore {
public:
    // Attaches to the database `model` names, with its login.
    KitchenCardStore(const Connection &model, const Clock &clock);

    // Connects and reads the latest number; throws DatabaseError.
    void Open();
    long long LastSeq() const { return seq_; }

    // Numbers the cards the relay committed since the last call; their ids.
    QList<long long> AnnounceNewCards();
    // Cards with their items, in arrival order.
    std::vector<StoredCard> Cards(const QList<long long> &ids);
    // Cards not bumped; station 0: every station.
    std::vector<StoredCard> OpenCards(int station);
    // Cards changed after `seq`, bumped ones included.
    std::vector<StoredCard> ChangedSince(long long seq, int station);
    // The last 20 cards bumped in the last 30 minutes, newest first.
    std::vector<StoredCard> RecentlyBumped(int station);

    // Each returns the card changed, or 0 when nothing changed.
    long long ToggleItemDone(long long itemId);
    long long Bump(long long cardId);
    long long Recall(long long cardId);
    long long UndoLastBump(int station);

    // The station of the item's card; none when there is no such item.
    std::optional<int> StationOfItem(long long itemId);
    // The station of each of these cards that exists.
    QHash<long long, int> StationsOf(const QList<long long> &cardIds);
    // Stores the first acknowledgement of each card (its time); how many
    // were acknowledged for the first time.
    int Acknowledge(const QList<long long> &cardIds);
    // Open cards announced since `since` that are neither acknowledged nor
    // on paper, oldest first.
    std::vector<UnseenCard> UnseenCards(const QDateTime &since);
    // The display's attachment, for statements that change the cards with
    // rows of another table in one transaction.
    Connection &Attachment() { return connection_; }

    // Cards not delivered, relayed since `since`, with their items.
    std::vector<StoredCard> Undelivered(const QDateTime &since);
    // Marks the cards delivered; those that were not yet.
    QList<long long> Deliver(const QList<long long> &cardIds);
    // The name of the waiter with this code (a whole number); none when
    // there is no such waiter.
    std::optional<QString> WaiterName(const QString &code);
    // Removes at most `limit` cards relayed before `cutoff`, with their
    // items, in one short transaction; how many it removed.
    int RemoveHistory(const QDateTime &cutoff, int limit);

private:
    std::vector<StoredCard> Select(const QString &where, const QVariantList &values);
    void ReadItems(std::vector<StoredCard> &cards);

    Connection connection_;
    Query query_;
    Query items_;
    const Clock &clock_;
    long long seq_ = 0;
};

} // namespace vantro
