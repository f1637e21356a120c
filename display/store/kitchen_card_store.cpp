#include "display/store/kitchen_card_store.h"

#include "config/text.h"

#include <QHash>

namespace vantro {

namespace {

const QString kBumped = QStringLiteral("baixado");
// An item's states.
const QString kNew = QStringLiteral("novo");
const QString kCooking = QStringLiteral("preparo");
const QString kDone = QStringLiteral("pronto");
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

qint64 Millis(const Field &field)
{
    return field.IsNull() ? 0 : field.Raw().toDateTime().toMSecsSinceEpoch();
}

// " and ESTACAO = ?" for one station, nothing for all.
QString StationFilter(int station, QVariantList &values)
{
    if (station == 0)
        return {};
    values << station;
    return QStringLiteral(" and ESTACAO = ?");
}

QString IdList(const QList<long long> &ids)
{
    QStringList texts;
    for (const long long id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

KitchenCardStore::KitchenCardStore(const Connection &model, const Clock &clock)
    : connection_(QStringLiteral("Monitor")),
      query_(connection_, QStringLiteral("MonitorCartao")),
      items_(connection_, QStringLiteral("MonitorItem")),
      clock_(clock)
{
    connection_.SetDatabase(model.Database());
    connection_.CopyLoginFrom(model);
}

void KitchenCardStore::Open()
{
    connection_.Connect();
    query_.Reopen(QStringLiteral("select coalesce(max(SEQ), 0) as SEQ from MONITOR_CARTAO"));
    seq_ = query_.FieldByName(QStringLiteral("SEQ")).AsInteger();
    query_.Close();
}

QString KitchenCardStore::Now() const
{
    return clock_.Now().toString(kStamp);
}

QList<long long> KitchenCardStore::AnnounceNewCards()
{
    query_.Reopen(QStringLiteral("select ID from MONITOR_CARTAO where SEQ is null order by ID"));
    QList<long long> ids;
    for (; !query_.Eof(); query_.Next())
        ids << query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    for (const long long id : ids)
        query_.Run(QStringLiteral("update MONITOR_CARTAO set SEQ = ?, MOSTRADO = coalesce(MOSTRADO, ?) where ID = ?"),
                   {++seq_, Now(), id});
    return ids;
}

QJsonArray KitchenCardStore::Select(const QString &where, const QVariantList &values)
{
    query_.Reopen(QStringLiteral("select * from MONITOR_CARTAO where ") + where, values);
    QJsonArray cards;
    QHash<long long, qsizetype> index;
    for (; !query_.Eof(); query_.Next()) {
        const auto field = [this](const char *name) { return query_.FieldByName(QString::fromLatin1(name)); };
        const long long id = field("ID").AsInteger();
        index.insert(id, cards.size());
        cards.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("pedido"), field("PEDIDO").AsText()},
                                 {QStringLiteral("mesa"), field("MESA").AsText()},
                                 {QStringLiteral("garcom"), field("GARCOM").AsText()},
                                 {QStringLiteral("estacao"), field("ESTACAO").AsInteger()},
                                 {QStringLiteral("criado"), Millis(field("CRIADO"))},
                                 {QStringLiteral("estado"), field("ESTADO").AsText()},
                                 {QStringLiteral("alterado"), Millis(field("ALTERADO"))},
                                 {QStringLiteral("seq"), field("SEQ").AsInteger()},
                                 {QStringLiteral("pronto"), Millis(field("PRONTO"))},
                                 {QStringLiteral("baixado"), Millis(field("BAIXADO"))},
                                 {QStringLiteral("urgente"), Millis(field("URGENTE"))},
                                 {QStringLiteral("ciente"), Millis(field("CIENTE"))},
                                 {QStringLiteral("alergias"), field("ALERGIAS").AsText()},
                                 {QStringLiteral("itens"), QJsonArray()}});
    }
    query_.Close();
    if (cards.isEmpty())
        return cards;
    QList<long long> ids = index.keys();
    items_.Reopen(
        QStringLiteral("select * from MONITOR_ITEM where CARTAO in (%1) order by CARTAO, POSICAO").arg(IdList(ids)));
    for (; !items_.Eof(); items_.Next()) {
        const auto field = [this](const char *name) { return items_.FieldByName(QString::fromLatin1(name)); };
        const qsizetype at = index.value(field("CARTAO").AsInteger());
        QJsonObject card = cards[at].toObject();
        QJsonArray list = card.value(QStringLiteral("itens")).toArray();
        const QString complements = field("COMPLEMENTOS").AsText();
        list.append(QJsonObject{{QStringLiteral("id"), field("ID").AsInteger()},
                                {QStringLiteral("quant"), field("QUANT").AsText()},
                                {QStringLiteral("produto"), field("PRODUTO").AsText()},
                                {QStringLiteral("complementos"),
                                 QJsonArray::fromStringList(
                                     complements.isEmpty() ? QStringList() : complements.split(QLatin1Char('\n')))},
                                {QStringLiteral("nota"), field("NOTA").AsText()},
                                {QStringLiteral("estado"), field("ESTADO").AsText()},
                                {QStringLiteral("alterado"), Millis(field("ALTERADO"))},
                                {QStringLiteral("inicio"), Millis(field("INICIO"))},
                                {QStringLiteral("pronto"), Millis(field("PRONTO"))},
                                {QStringLiteral("alergias"), field("ALERGIAS").AsText()}});
        card.insert(QStringLiteral("itens"), list);
        cards[at] = card;
    }
    items_.Close();
    return cards;
}

QJsonArray KitchenCardStore::Cards(const QList<long long> &ids)
{
    if (ids.isEmpty())
        return {};
    return Select(QStringLiteral("ID in (%1) order by ID").arg(IdList(ids)), {});
}

QJsonArray KitchenCardStore::OpenCards(int station)
{
    QVariantList values{kBumped};
    const QString filter = StationFilter(station, values);
    return Select(QStringLiteral("SEQ is not null and ESTADO <> ?") + filter + QStringLiteral(" order by ID"), values);
}

QJsonArray KitchenCardStore::ChangedSince(long long seq, int station)
{
    QVariantList values{seq};
    const QString filter = StationFilter(station, values);
    return Select(QStringLiteral("SEQ > ?") + filter + QStringLiteral(" order by ID"), values);
}

QJsonArray KitchenCardStore::RecentlyBumped(int station)
{
    QVariantList values{kBumped, clock_.Now().addSecs(-30 * 60).toString(kStamp)};
    const QString filter = StationFilter(station, values);
    query_.Reopen(QStringLiteral("select first 20 ID from MONITOR_CARTAO where ESTADO = ? and ALTERADO >= ?") + filter
                      + QStringLiteral(" order by ALTERADO desc, ID desc"),
                  values);
    QList<long long> ids;
    for (; !query_.Eof(); query_.Next())
        ids << query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    QJsonArray ordered;
    const QJsonArray cards = Cards(ids);
    for (const long long id : ids) {
        for (const QJsonValue &card : cards) {
            if (card.toObject().value(QStringLiteral("id")).toInteger() == id)
                ordered.append(card);
        }
    }
    return ordered;
}

long long KitchenCardStore::ToggleItemDone(long long itemId)
{
    return SetItemState(itemId, [](const QString &state) { return state == kDone ? kNew : kDone; });
}

long long KitchenCardStore::StepItem(long long itemId, ItemStep step)
{
    if (step == ItemStep::Back)
        return SetItemState(itemId, [](const QString &state) { return state == kDone ? kCooking : kNew; });
    return SetItemState(itemId, [](const QString &state) {
        return state == kNew ? kCooking : state == kCooking ? kDone : kNew;
    });
}

long long KitchenCardStore::SetItemState(long long itemId, const std::function<QString(const QString &)> &next)
{
    query_.Reopen(QStringLiteral("select CARTAO, ESTADO from MONITOR_ITEM where ID = ?"), {itemId});
    const long long card = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("CARTAO")).AsInteger();
    const QString state = query_.FieldByName(QStringLiteral("ESTADO")).AsText();
    query_.Close();
    const QString target = next(state);
    if (card == 0 || target == state)
        return 0;
    // Item and card change together: a screen catching up sees both or
    // neither. The card is ready when no item is left to do.
    query_.Run(QStringLiteral("execute block (ITEM integer = ?, CARD integer = ?, SEQ bigint = ?, T timestamp = ?, "
                              "E varchar(12) = ?) as "
                              "begin "
                              "update MONITOR_ITEM set ESTADO = :E, ALTERADO = :T, "
                              "INICIO = case when :E = 'novo' then null when :E = 'preparo' then coalesce(INICIO, :T) "
                              "else INICIO end, "
                              "PRONTO = case when :E = 'pronto' then :T end where ID = :ITEM; "
                              "update MONITOR_CARTAO set SEQ = :SEQ, PRONTO = case when exists(select 1 from "
                              "MONITOR_ITEM where CARTAO = :CARD and ESTADO <> 'pronto') then null else :T end "
                              "where ID = :CARD; "
                              "end"),
               {itemId, card, ++seq_, Now(), target});
    return card;
}

long long KitchenCardStore::StartItems(long long cardId)
{
    query_.Reopen(QStringLiteral("execute block (CARD integer = ?, SEQ bigint = ?, T timestamp = ?) "
                                 "returns (STARTED integer) as "
                                 "begin "
                                 "update MONITOR_ITEM set ESTADO = 'preparo', ALTERADO = :T, INICIO = :T "
                                 "where CARTAO = :CARD and ESTADO = 'novo' and exists(select 1 from MONITOR_CARTAO "
                                 "where ID = :CARD and ESTADO <> 'baixado' and SEQ is not null); "
                                 "STARTED = row_count; "
                                 "if (STARTED > 0) then update MONITOR_CARTAO set SEQ = :SEQ where ID = :CARD; "
                                 "suspend; "
                                 "end"),
                  {cardId, seq_ + 1, Now()});
    const bool started = query_.FieldByName(QStringLiteral("STARTED")).AsInteger() > 0;
    query_.Close();
    if (!started)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::ChangeCard(const QString &assignments, const QString &condition, long long cardId)
{
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set %1, SEQ = ? where ID = ? and SEQ is not null and %2")
                      .arg(assignments, condition));
    query_.Bind({Now(), seq_ + 1, cardId});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::Acknowledge(long long cardId)
{
    return ChangeCard(QStringLiteral("CIENTE = ?"), QStringLiteral("ALERGIAS is not null and CIENTE is null"), cardId);
}

long long KitchenCardStore::ToggleRush(long long cardId)
{
    return ChangeCard(QStringLiteral("URGENTE = case when URGENTE is null then cast(? as timestamp) end"),
                      QStringLiteral("ESTADO <> 'baixado'"), cardId);
}

bool KitchenCardStore::AwaitsAcknowledgement(long long cardId)
{
    query_.Reopen(QStringLiteral("select 1 from MONITOR_CARTAO where ID = ? and ALERGIAS is not null and CIENTE is "
                                 "null"),
                  {cardId});
    const bool awaits = !query_.Eof();
    query_.Close();
    return awaits;
}

long long KitchenCardStore::Bump(long long cardId)
{
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ESTADO = ?, ALTERADO = ?, BAIXADO = ?, SEQ = ? "
                                 "where ID = ? and ESTADO <> ? and SEQ is not null and (ALERGIAS is null or CIENTE "
                                 "is not null)"));
    const QString now = Now();
    query_.Bind({kBumped, now, now, seq_ + 1, cardId, kBumped});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::Recall(long long cardId)
{
    // Taken back by the kitchen: not ready until bumped or done again.
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ESTADO = 'recuperado', ALTERADO = ?, PRONTO = null, "
                                 "SEQ = ? where ID = ? and ESTADO = ?"));
    query_.Bind({Now(), seq_ + 1, cardId, kBumped});
    if (query_.ExecuteCountingRows() == 0)
        return 0;
    ++seq_;
    return cardId;
}

long long KitchenCardStore::UndoLastBump(int station)
{
    QVariantList values{kBumped};
    const QString filter = StationFilter(station, values);
    query_.Reopen(QStringLiteral("select first 1 ID from MONITOR_CARTAO where ESTADO = ?") + filter
                      + QStringLiteral(" order by ALTERADO desc, ID desc"),
                  values);
    const long long id = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("ID")).AsInteger();
    query_.Close();
    return id == 0 ? 0 : Recall(id);
}

QJsonArray KitchenCardStore::Undelivered(const QDateTime &since)
{
    return Select(QStringLiteral("CRIADO >= ? and ENTREGUE is null and SEQ is not null order by ID"),
                  {since.toString(kStamp)});
}

QList<long long> KitchenCardStore::Deliver(const QList<long long> &cardIds)
{
    QList<long long> delivered;
    const QString now = Now();
    for (const long long id : cardIds) {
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
                  {cutoff.toString(kStamp), limit});
    const int removed = int(query_.FieldByName(QStringLiteral("REMOVED")).AsInteger());
    query_.Close();
    return removed;
}

} // namespace vantro
