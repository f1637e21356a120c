/*
 * Reads and changes the kitchen display's cards through one dedicated connection and two
 * statements kept prepared: query_ for cards and changes, items_ for reading items. Each change a
 * screen must see stamps its card's SEQ with the next value of the counter seq_. Open seeds that
 * counter from the largest stored SEQ, and screens catch up by asking for cards with a SEQ above
 * the last one they saw. A card whose SEQ is still null has been written but not yet announced,
 * and most reads and changes skip it. Single-card changes bind seq_ + 1 and increment seq_ only
 * when a row changed, so a refused change uses no number.
 */
#include "display/store/kitchen_card_store.h"

#include "config/text.h"
#include "db/id_batches.h"
#include "db/sql_text.h"

#include <QHash>

#include <algorithm>

namespace vantro {

namespace {

// Compared and bound as text, because the ESTADO column holds the state's word.
const QString kBumped = kCardStates.Text(CardState::Bumped);

// " and ESTACAO = ?" for one station, nothing for all.
QString StationFilter(int station, QVariantList &values)
{
    // Station 0 means every station; the value is appended to `values`, so callers add their own
    // values first to keep the placeholders in order.
    if (station == 0)
        return {};
    values << station;
    return QStringLiteral(" and ESTACAO = ?");
}

// Each id once, in arrival order.
QList<long long> Ascending(QList<long long> ids)
{
    // Sorted ascending with duplicates dropped, so each id is queried once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Builds a card from the current row without its items; an unknown ESTADO word reads as New, and
// empty times stay none.
StoredCard CardOf(const Query &row)
{
    const auto field = [&row](const char *name) { return row.FieldByName(QString::fromLatin1(name)); };
    StoredCard card;
    card.id = field("ID").AsInteger();
    card.orderNumber = field("PEDIDO").AsText();
    card.table = field("MESA").AsText();
    card.waiter = field("GARCOM").AsText();
    card.station = int(field("ESTACAO").AsInteger());
    card.relayedAt = field("CRIADO").AsDateTime().value_or(QDateTime());
    card.state = kCardStates.Find(field("ESTADO").AsText()).value_or(CardState::New);
    card.changedAt = field("ALTERADO").AsDateTime();
    card.seq = field("SEQ").AsInteger();
    card.readyAt = field("PRONTO").AsDateTime();
    card.bumpedAt = field("BAIXADO").AsDateTime();
    card.rushedAt = field("URGENTE").AsDateTime();
    card.allergies = field("ALERGIAS").AsText();
    card.acknowledgedAt = field("CIENTE").AsDateTime();
    return card;
}

StoredItem ItemOf(const Query &row)
{
    const auto field = [&row](const char *name) { return row.FieldByName(QString::fromLatin1(name)); };
    StoredItem item;
    item.id = field("ID").AsInteger();
    item.quantity = field("QUANT").AsText();
    item.product = field("PRODUTO").AsText();
    const QString complements = field("COMPLEMENTOS").AsText();
    // An empty column gives no complements rather than one empty line.
    if (!complements.isEmpty())
        item.complements = complements.split(QLatin1Char('\n'));
    item.note = field("NOTA").AsText();
    item.state = kItemStates.Find(field("ESTADO").AsText()).value_or(ItemState::New);
    item.changedAt = field("ALTERADO").AsDateTime();
    item.startedAt = field("INICIO").AsDateTime();
    item.doneAt = field("PRONTO").AsDateTime();
    item.allergies = field("ALERGIAS").AsText();
    return item;
}

} // namespace

KitchenCardStore::KitchenCardStore(const Connection &model, const Clock &clock)
    : connection_(QStringLiteral("Monitor")),
      query_(connection_, Autocommit, QStringLiteral("MonitorCartao")),
      items_(connection_, Autocommit, QStringLiteral("MonitorItem")),
      clock_(clock)
{
    // Nothing connects until Open.
    connection_.AttachLike(model);
    // Every text here is fixed, its values and id lists bound.
    query_.KeepPrepared();
    items_.KeepPrepared();
}

void KitchenCardStore::Open()
{
    connection_.Connect();
    // seq_ starts from the largest number stored, or 0 on an empty table, so new numbers follow
    // those the screens already hold.
    query_.Reopen(QStringLiteral("select coalesce(max(SEQ), 0) as SEQ from MONITOR_CARTAO"));
    seq_ = query_.FieldByName(QStringLiteral("SEQ")).AsInteger();
    query_.Close();
}

bool KitchenCardStore::Reattach()
{
    // Returns false, doing nothing, while the connection still answers.
    if (connection_.Alive())
        return false;
    // Kept because Open reseeds seq_ from the table, and the table lacks numbers that Number gave
    // but Shown has not yet written.
    const long long numbered = seq_;
    connection_.Reconnect();
    Open();
    seq_ = std::max(seq_, numbered); // numbers pushed but never stored are not given again
    return true;
}

// Returns the newly numbered ids in id order; each update runs as its own statement.
QList<long long> KitchenCardStore::AnnounceNewCards()
{
    // Unnumbered cards are numbered in id order, so screens see them in the order they were
    // written.
    query_.Reopen(QStringLiteral("select ID from MONITOR_CARTAO where SEQ is null order by ID"));
    QList<long long> ids;
    for (; !query_.Eof(); query_.Next())
        ids << query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    const QDateTime now = clock_.Now();
    for (const long long id : ids)
        query_.Run(QStringLiteral("update MONITOR_CARTAO set SEQ = ?, MOSTRADO = coalesce(MOSTRADO, ?) where ID = ?"),
                   {++seq_, now, id});
    return ids;
}

// Numbers the cards in memory only; Shown is what writes these numbers to the table.
void KitchenCardStore::Number(std::vector<StoredCard> &cards)
{
    for (StoredCard &card : cards)
        card.seq = ++seq_;
}

void KitchenCardStore::Shown(const std::vector<StoredCard> &cards, const QDateTime &at)
{
    // A few cards a statement, one text per count, each prepared once.
    constexpr size_t kPerStatement = 8;
    // For example, 19 cards run as blocks of 8, 8 and 3.
    for (size_t first = 0; first < cards.size(); first += kPerStatement) {
        const size_t count = std::min(kPerStatement, cards.size() - first);
        QStringList parameters{QStringLiteral("T timestamp = ?")}, updates;
        // T is the one shared time; each card then adds its id and its number, in the I, S order
        // declared.
        QVariantList values{at};
        for (size_t n = 0; n < count; ++n) {
            parameters << QStringLiteral("I%1 integer = ?, S%1 bigint = ?").arg(n);
            updates << QStringLiteral("update MONITOR_CARTAO set SEQ = :S%1, MOSTRADO = coalesce(MOSTRADO, :T) "
                                      "where ID = :I%1;")
                           .arg(n);
            values << cards[first + n].id << cards[first + n].seq;
        }
        query_.Run(QStringLiteral("execute block (") + parameters.join(QStringLiteral(", "))
                       + QStringLiteral(") as begin ") + updates.join(QLatin1Char(' ')) + QStringLiteral(" end"),
                   values);
    }
}

std::vector<StoredCard> KitchenCardStore::Select(const QString &where, const QVariantList &values)
{
    // `where` carries its own order by, and `values` fill its placeholders in order.
    query_.Reopen(QStringLiteral("select * from MONITOR_CARTAO where ") + where, values);
    std::vector<StoredCard> cards;
    for (; !query_.Eof(); query_.Next())
        cards.push_back(CardOf(query_));
    query_.Close();
    ReadItems(cards);
    return cards;
}

void KitchenCardStore::ReadItems(std::vector<StoredCard> &cards)
{
    // The pointers into `cards` stay valid because the vector is not resized while they are held.
    QHash<long long, StoredCard *> byId;
    QList<long long> ids;
    for (StoredCard &card : cards) {
        byId.insert(card.id, &card);
        ids << card.id;
    }
    for (const IdBatch &batch : IdBatches(ids)) {
        // Rows come ordered by card and position, so each card's items arrive in ticket order; a
        // row whose card is not in byId is skipped.
        items_.Reopen(QStringLiteral("select * from MONITOR_ITEM where CARTAO in (%1) order by CARTAO, POSICAO")
                          .arg(batch.marks),
                      batch.values);
        for (; !items_.Eof(); items_.Next()) {
            if (StoredCard *card = byId.value(items_.FieldByName(QStringLiteral("CARTAO")).AsInteger()))
                card->items.push_back(ItemOf(items_));
        }
        items_.Close();
    }
}

// Each batch is ordered by id; ids with no card are left out.
std::vector<StoredCard> KitchenCardStore::Cards(const QList<long long> &ids)
{
    std::vector<StoredCard> cards;
    for (const IdBatch &batch : IdBatches(Ascending(ids))) {
        query_.Reopen(QStringLiteral("select * from MONITOR_CARTAO where ID in (%1) order by ID").arg(batch.marks),
                      batch.values);
        for (; !query_.Eof(); query_.Next())
            cards.push_back(CardOf(query_));
        query_.Close();
    }
    ReadItems(cards);
    return cards;
}

std::vector<StoredCard> KitchenCardStore::OpenCards(int station)
{
    QVariantList values{kBumped};
    const QString filter = StationFilter(station, values);
    // Open cards are those announced and not bumped, that is New or Recalled.
    return Select(QStringLiteral("SEQ is not null and ESTADO <> ?") + filter + QStringLiteral(" order by ID"), values);
}

std::vector<StoredCard> KitchenCardStore::ChangedSince(long long seq, int station)
{
    QVariantList values{seq};
    const QString filter = StationFilter(station, values);
    // Every announced card changed after `seq`, bumped ones included, so a screen also learns
    // which cards to drop.
    return Select(QStringLiteral("SEQ > ?") + filter + QStringLiteral(" order by ID"), values);
}

std::vector<StoredCard> KitchenCardStore::RecentlyBumped(int station)
{
    // Bumped within the last 30 minutes, at most 20 of them, newest change first.
    QVariantList values{kBumped, clock_.Now().addSecs(-30 * 60)};
    const QString filter = StationFilter(station, values);
    query_.Reopen(QStringLiteral("select first 20 ID from MONITOR_CARTAO where ESTADO = ? and ALTERADO >= ?") + filter
                      + QStringLiteral(" order by ALTERADO desc, ID desc"),
                  values);
    QList<long long> ids;
    for (; !query_.Eof(); query_.Next())
        ids << query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    std::vector<StoredCard> cards = Cards(ids);
    // Cards returns them by id; sorting by their position in `ids` restores the query's
    // newest-first order.
    std::stable_sort(cards.begin(), cards.end(), [&ids](const StoredCard &a, const StoredCard &b) {
        return ids.indexOf(a.id) < ids.indexOf(b.id);
    });
    return cards;
}

long long KitchenCardStore::ToggleItemDone(long long itemId)
{
    // Done goes back to New; New and Cooking go to Done.
    return SetItemState(itemId,
                        [](ItemState state) { return state == ItemState::Done ? ItemState::New : ItemState::Done; });
}

long long KitchenCardStore::StepItem(long long itemId, ItemStep step)
{
    // Back moves Done to Cooking and Cooking to New; New stays New, which changes nothing and
    // returns 0.
    if (step == ItemStep::Back)
        return SetItemState(itemId, [](ItemState state) {
            return state == ItemState::Done ? ItemState::Cooking : ItemState::New;
        });
    // Forward cycles New, Cooking, Done and back to New.
    return SetItemState(itemId, [](ItemState state) {
        return state == ItemState::New       ? ItemState::Cooking
               : state == ItemState::Cooking ? ItemState::Done
                                             : ItemState::New;
    });
}

long long KitchenCardStore::SetItemState(long long itemId, const std::function<ItemState(ItemState)> &next)
{
    query_.Reopen(QStringLiteral("select CARTAO, ESTADO from MONITOR_ITEM where ID = ?"), {itemId});
    // Card 0 marks an item that does not exist.
    const long long card = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("CARTAO")).AsInteger();
    const ItemState state =
        kItemStates.Find(query_.FieldByName(QStringLiteral("ESTADO")).AsText()).value_or(ItemState::New);
    query_.Close();
    // For example, on a card with three items of which two are done, marking the third done sets
    // the card's PRONTO to now, and stepping any item back clears it.
    const ItemState target = next(state);
    // Nothing is written when the item is missing or the step leaves its state as it was; the
    // caller gets 0 in both cases.
    if (card == 0 || target == state)
        return 0;
    // Item and card change together: a screen catching up sees both or
    // neither. The card is ready when no item is left to do. A start is
    // kept while the item goes on, cleared when it goes back to new.
    query_.Run(QStringLiteral("execute block (ITEM integer = ?, CARD integer = ?, SEQ bigint = ?, T timestamp = ?, "
                              "E type of column MONITOR_ITEM.ESTADO = ?, NEW type of column MONITOR_ITEM.ESTADO = ?, "
                              "DONE type of column MONITOR_ITEM.ESTADO = ?) "
                              "as "
                              "begin "
                              "update MONITOR_ITEM set ESTADO = :E, ALTERADO = :T, "
                              "INICIO = case when :E = :NEW then null else coalesce(INICIO, :T) end, "
                              "PRONTO = case when :E = :DONE then :T end where ID = :ITEM; "
                              "update MONITOR_CARTAO set SEQ = :SEQ, PRONTO = case when exists(select 1 from "
                              "MONITOR_ITEM where CARTAO = :CARD and ESTADO <> :DONE) then null else :T end "
                              "where ID = :CARD; "
                              "end"),
               {itemId, card, ++seq_, clock_.Now(), kItemStates.Text(target), kItemStates.Text(ItemState::New),
                kItemStates.Text(ItemState::Done)});
    return card;
}

long long KitchenCardStore::StartItems(long long cardId)
{
    // The exists test leaves bumped and unannounced cards untouched; row_count tells how many
    // items moved, and only then is SEQ stamped.
    query_.Reopen(QStringLiteral("execute block (CARD integer = ?, SEQ bigint = ?, T timestamp = ?, "
                                 "NEW type of column MONITOR_ITEM.ESTADO = ?, "
                                 "COOKING type of column MONITOR_ITEM.ESTADO = ?, "
                                 "BUMPED type of column MONITOR_CARTAO.ESTADO = ?) "
                                 "returns (STARTED integer) as "
                                 "begin "
                                 "update MONITOR_ITEM set ESTADO = :COOKING, ALTERADO = :T, INICIO = :T "
                                 "where CARTAO = :CARD and ESTADO = :NEW and exists(select 1 from MONITOR_CARTAO "
                                 "where ID = :CARD and ESTADO <> :BUMPED and SEQ is not null); "
                                 "STARTED = row_count; "
                                 "if (STARTED > 0) then update MONITOR_CARTAO set SEQ = :SEQ where ID = :CARD; "
                                 "suspend; "
                                 "end"),
                  {cardId, seq_ + 1, clock_.Now(), kItemStates.Text(ItemState::New),
                   kItemStates.Text(ItemState::Cooking), kBumped});
    // seq_ advances only when an item started, matching the SEQ the block wrote.
    const bool started = query_.FieldByName(QStringLiteral("STARTED")).AsInteger() > 0;
    query_.Close();
    if (!started)
        return 0;
    ++seq_;
    return cardId;
}

// An update of one card that numbers the change; `assignments` take the
// time now as their one value.
long long KitchenCardStore::ChangeCard(const QString &assignments, const QString &condition, long long cardId)
{
    // `condition` goes in as text, so it must hold no placeholders; the three bound values are
    // now, the next number and the id, in that order.
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set %1, SEQ = ? where ID = ? and SEQ is not null and %2")
                      .arg(assignments, condition));
    query_.Bind({clock_.Now(), seq_ + 1, cardId});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::AcknowledgeAllergy(long long cardId)
{
    // Works once only, and only on a card with allergy words; a second tap changes nothing and
    // returns 0.
    return ChangeCard(QStringLiteral("CIENTE = ?"), QStringLiteral("ALERGIAS is not null and CIENTE is null"), cardId);
}

long long KitchenCardStore::ToggleRush(long long cardId)
{
    // Sets the rush time to now when it is unset and clears it when set, because a case with no
    // else gives null; bumped cards are refused, with the state quoted into the text since
    // ChangeCard binds only its three values.
    return ChangeCard(QStringLiteral("URGENTE = case when URGENTE is null then cast(? as timestamp) end"),
                      QStringLiteral("ESTADO <> ") + QuoteSql(kBumped), cardId);
}

long long KitchenCardStore::Bump(long long cardId)
{
    // Refuses a card already bumped and one still awaiting its allergy acknowledgement, the same
    // test as AwaitsAcknowledgement.
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ESTADO = ?, ALTERADO = ?, BAIXADO = ?, SEQ = ? "
                                 "where ID = ? and ESTADO <> ? and SEQ is not null and (ALERGIAS is null or CIENTE "
                                 "is not null)"));
    const QDateTime now = clock_.Now();
    query_.Bind({kBumped, now, now, seq_ + 1, cardId, kBumped});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::Recall(long long cardId)
{
    // Taken back by the kitchen: not ready until bumped or done again.
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ESTADO = ?, ALTERADO = ?, PRONTO = null, "
                                 "SEQ = ? where ID = ? and ESTADO = ?"));
    // Only a bumped card can be recalled; clearing PRONTO makes the card count as not ready.
    query_.Bind({kCardStates.Text(CardState::Recalled), clock_.Now(), seq_ + 1, cardId, kBumped});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::UndoLastBump(int station)
{
    QVariantList values{kBumped};
    const QString filter = StationFilter(station, values);
    // Picks the most recently changed bumped card, with ties going to the higher id; when there is
    // none the result is 0.
    query_.Reopen(QStringLiteral("select first 1 ID from MONITOR_CARTAO where ESTADO = ?") + filter
                      + QStringLiteral(" order by ALTERADO desc, ID desc"),
                  values);
    const long long id = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    return id == 0 ? 0 : Recall(id);
}

std::optional<int> KitchenCardStore::StationOfItem(long long itemId)
{
    query_.Reopen(QStringLiteral("select c.ESTACAO from MONITOR_ITEM i join MONITOR_CARTAO c on c.ID = i.CARTAO "
                                 "where i.ID = ?"),
                  {itemId});
    std::optional<int> station;
    // None when the item does not exist.
    if (!query_.Eof())
        station = int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger());
    query_.Close();
    return station;
}

QHash<long long, int> KitchenCardStore::StationsOf(const QList<long long> &cardIds)
{
    QHash<long long, int> stations;
    // Ids with no card are absent from the hash.
    for (const IdBatch &batch : IdBatches(Ascending(cardIds))) {
        query_.Reopen(QStringLiteral("select ID, ESTACAO from MONITOR_CARTAO where ID in (%1)").arg(batch.marks),
                      batch.values);
        for (; !query_.Eof(); query_.Next())
            stations.insert(query_.FieldByName(QStringLiteral("ID")).AsInteger(),
                            int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger()));
        query_.Close();
    }
    return stations;
}

int KitchenCardStore::Acknowledge(const QList<long long> &cardIds)
{
    // Counts the cards seen for the first time; SEQ is not touched, so screens get no change from
    // this.
    int first = 0;
    const QDateTime now = clock_.Now();
    for (const IdBatch &batch : IdBatches(Ascending(cardIds))) {
        query_.SetSql(QStringLiteral("update MONITOR_CARTAO set VISTO = ? where ID in (%1) and VISTO is null and "
                                     "SEQ is not null")
                          .arg(batch.marks));
        // `now` fills the first placeholder, then the batch's ids follow.
        query_.Bind(QVariantList{now} + batch.values);
        first += int(query_.ExecuteCountingRows());
    }
    return first;
}

std::vector<UnseenCard> KitchenCardStore::UnseenCards(const QDateTime &since)
{
    // Announced, open, never seen and not yet printed cards shown since `since`, with the station
    // and shown time the caller needs to time them.
    query_.Reopen(QStringLiteral("select ID, ESTACAO, MOSTRADO from MONITOR_CARTAO where MOSTRADO >= ? and VISTO is "
                                 "null and SEM_TELA is null and ESTADO <> ? and SEQ is not null order by ID"),
                  {since, kBumped});
    std::vector<UnseenCard> cards;
    for (; !query_.Eof(); query_.Next())
        cards.push_back({query_.FieldByName(QStringLiteral("ID")).AsInteger(),
                         int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                         query_.FieldByName(QStringLiteral("MOSTRADO")).AsDateTime().value_or(QDateTime())});
    query_.Close();
    return cards;
}

std::vector<StoredCard> KitchenCardStore::Undelivered(const QDateTime &since)
{
    // Announced cards relayed since `since` and not yet delivered, with their items.
    return Select(QStringLiteral("CRIADO >= ? and ENTREGUE is null and SEQ is not null order by ID"), {since});
}

QList<long long> KitchenCardStore::Deliver(const QList<long long> &cardIds)
{
    QList<long long> delivered;
    const QDateTime now = clock_.Now();
    for (const long long id : cardIds) {
        // One statement per card, so each delivered card gets its own number; an id already
        // delivered, or repeated in the list, matches no row and is left out.
        query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ENTREGUE = ?, SEQ = ? "
                                     "where ID = ? and ENTREGUE is null and SEQ is not null"));
        query_.Bind({now, seq_ + 1, id});
        if (query_.ExecuteCountingRows() == 0)
            continue;
        ++seq_;
        delivered << id;
    }
    return delivered;
}

std::optional<QString> KitchenCardStore::WaiterName(const QString &code)
{
    // A code that is not a whole number is refused before the query; an unknown code also gives
    // none.
    if (!WholeNumber(code))
        return std::nullopt;
    query_.Reopen(QStringLiteral("select NOME from VENDEDOR where CODIGO = ?"), {code});
    std::optional<QString> name;
    if (!query_.Eof())
        name = query_.FieldByName(QStringLiteral("NOME")).AsText();
    query_.Close();
    return name;
}

int KitchenCardStore::RemoveHistory(const QDateTime &cutoff, int limit)
{
    // Each card's items are deleted before the card, and at most LIMIT cards go per call; REMOVED
    // counts cards, not items.
    query_.Reopen(QStringLiteral(
                      "execute block (CUTOFF timestamp = ?, LIMIT integer = ?) returns (REMOVED integer) as "
                      "declare CARD integer; "
                      "begin "
                      "REMOVED = 0; "
                      "for select first (:LIMIT) ID from MONITOR_CARTAO where CRIADO < :CUTOFF into :CARD do "
                      "begin "
                      "delete from MONITOR_ITEM where CARTAO = :CARD; "
                      "delete from MONITOR_CARTAO where ID = :CARD; "
                      "REMOVED = REMOVED + 1; "
                      "end "
                      "suspend; "
                      "end"),
                  {cutoff, limit});
    // A count equal to `limit` is what tells HistoryPruner that more may remain.
    const int removed = int(query_.FieldByName(QStringLiteral("REMOVED")).AsInteger());
    query_.Close();
    return removed;
}

} // namespace vantro
