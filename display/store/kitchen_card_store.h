#pragma once
// The kitchen display's cards in the main database, on an attachment of the
// display's own. The display alone numbers changes (SEQ): a card the relay
// committed is numbered when announced, every state change takes the next
// number, so a screen that asks for what came after the number it last saw
// gets exactly what it missed.
//
// History kept per card: CRIADO (relayed), MOSTRADO (first announced to the
// screens), VISTO (first acknowledged by a screen that drew it), SEM_TELA
// (queued on paper because no screen acknowledged it in time), PRONTO (its
// last item marked done; cleared when an item is undone or the card
// recalled), BAIXADO (the last bump: a recalled card keeps it until bumped
// again, its state says it is open), ENTREGUE (delivered at the pass),
// URGENTE (rushed; cleared when undone), CIENTE (a cook saw its allergy
// alert: until then it cannot be bumped); per item INICIO (its cooking
// started, "em preparo") and PRONTO (marked done), each cleared when the
// item goes back before it.
#include "config/platform.h"
#include "db/connection.h"
#include "db/query.h"
#include "display/store/card_rows.h"

#include <QHash>

#include <functional>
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
    // After a failure: a new attachment when this one no longer answers (the
    // database server restarted), opened as above; false when it still
    // answered. Throws DatabaseError while the database is out of reach.
    bool Reattach();
    // Its attachment, for others of the display that attach the same way.
    const Connection &Model() const { return connection_; }
    long long LastSeq() const { return seq_; }

    // Numbers the cards the relay committed since the last call; their ids.
    QList<long long> AnnounceNewCards();
    // Numbers cards the relay handed over as it committed them, in memory:
    // they can be pushed before anything is written. Show then stores the
    // numbers, with the moment they were shown.
    void Number(std::vector<StoredCard> &cards);
    void Shown(const std::vector<StoredCard> &cards, const QDateTime &at);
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
    // An item's cycle: novo -> em preparo -> pronto -> novo; back: pronto ->
    // em preparo -> novo.
    enum class ItemStep { Forward, Back };
    long long StepItem(long long itemId, ItemStep step);
    // The card's new items em preparo.
    long long StartItems(long long cardId);
    // A cook saw the card's allergy alert ("Ciente").
    long long AcknowledgeAllergy(long long cardId);
    // Rushed, or no longer.
    long long ToggleRush(long long cardId);
    // Not while its allergy alert awaits "Ciente".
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
    // The item to the state `next` gives for its current one.
    long long SetItemState(long long itemId, const std::function<ItemState(ItemState)> &next);
    long long ChangeCard(const QString &assignments, const QString &condition, long long cardId);

    Connection connection_;
    Query query_;
    Query items_;
    const Clock &clock_;
    long long seq_ = 0;
};

} // namespace vantro
