#pragma once
// The kitchen display's cards in the main database, on an attachment of the
// display's own. The display alone numbers changes (SEQ): a card the relay
// committed is numbered when announced, every state change takes the next
// number, so a screen that asks for what came after the number it last saw
// gets exactly what it missed.
//
// History kept per card: CRIADO (relayed), MOSTRADO (first announced to the
// screens), PRONTO (its last item marked done; cleared when an item is
// undone or the card recalled), BAIXADO (the last bump: a recalled card keeps
// it until bumped again, its state says it is open), ENTREGUE (delivered at
// the pass); per item PRONTO (marked done, cleared when undone).
#include "config/platform.h"
#include "db/connection.h"
#include "db/query.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace vantro {

class KitchenCardStore {
public:
    // Attaches to the database `model` names, with its login.
    KitchenCardStore(const Connection &model, const Clock &clock);

    // Connects and reads the latest number; throws DatabaseError.
    void Open();
    long long LastSeq() const { return seq_; }

    // Numbers the cards the relay committed since the last call; their ids.
    QList<long long> AnnounceNewCards();
    // Cards as JSON objects with their items, in arrival order.
    QJsonArray Cards(const QList<long long> &ids);
    // Cards not bumped; station 0: every station.
    QJsonArray OpenCards(int station);
    // Cards changed after `seq`, bumped ones included.
    QJsonArray ChangedSince(long long seq, int station);
    // The last 20 cards bumped in the last 30 minutes, newest first.
    QJsonArray RecentlyBumped(int station);

    // Each returns the card changed, or 0 when nothing changed.
    long long ToggleItemDone(long long itemId);
    long long Bump(long long cardId);
    long long Recall(long long cardId);
    long long UndoLastBump(int station);

    // Cards not delivered, relayed since `since`, with their items.
    QJsonArray Undelivered(const QDateTime &since);
    // Marks the cards delivered; those that were not yet.
    QList<long long> Deliver(const QList<long long> &cardIds);
    // The name of the waiter with this code (a whole number); none when
    // there is no such waiter.
    std::optional<QString> WaiterName(const QString &code);
    // Removes at most `limit` cards relayed before `cutoff`, with their
    // items, in one short transaction; how many it removed.
    int RemoveHistory(const QDateTime &cutoff, int limit);

private:
    QJsonArray Select(const QString &where, const QVariantList &values);
    QString Now() const;

    Connection connection_;
    Query query_;
    Query items_;
    const Clock &clock_;
    long long seq_ = 0;
};

} // namespace vantro
