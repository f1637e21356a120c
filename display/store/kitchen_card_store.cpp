#include "display/store/kitchen_card_store.h"

#include "config/text.h"

#include <QHash>

namespace vantro {

namespace {

const QString kBumped = QStringLiteral("baixado");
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
                                {QStringLiteral("pronto"), Millis(field("PRONTO"))}});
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
    query_.Reopen(QStringLiteral("select CARTAO, ESTADO from MONITOR_ITEM where ID = ?"), {itemId});
    const long long card = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("CARTAO")).AsInteger();
    const bool done = query_.FieldByName(QStringLiteral("ESTADO")).AsText() == QStringLiteral("pronto");
    query_.Close();
    if (card == 0)
        return 0;
    // Item and card change together: a screen catching up sees both or
    // neither. The card is ready when no item is left to do.
    query_.Run(QStringLiteral("execute block (ITEM integer = ?, CARD integer = ?, SEQ bigint = ?, T timestamp = ?, "
                              "E varchar(12) = ?) as "
                              "begin "
                              "update MONITOR_ITEM set ESTADO = :E, ALTERADO = :T, "
                              "PRONTO = case when :E = 'pronto' then :T end where ID = :ITEM; "
                              "update MONITOR_CARTAO set SEQ = :SEQ, PRONTO = case when exists(select 1 from "
                              "MONITOR_ITEM where CARTAO = :CARD and ESTADO <> 'pronto') then null else :T end "
                              "where ID = :CARD; "
                              "end"),
               {itemId, card, ++seq_, Now(), done ? QStringLiteral("novo") : QStringLiteral("pronto")});
    return card;
}

long long KitchenCardStore::Bump(long long cardId)
{
    query_.SetSql(QStringLiteral("update MONITOR_CARTAO set ESTADO = ?, ALTERADO = ?, BAIXADO = ?, SEQ = ? "
                                 "where ID = ? and ESTADO <> ? and SEQ is not null"));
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

std::optional<int> KitchenCardStore::StationOfItem(long long itemId)
{
    query_.Reopen(QStringLiteral("select c.ESTACAO from MONITOR_ITEM i join MONITOR_CARTAO c on c.ID = i.CARTAO "
                                 "where i.ID = ?"),
                  {itemId});
    std::optional<int> station;
    if (!query_.Eof())
        station = int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger());
    query_.Close();
    return station;
}

QHash<long long, int> KitchenCardStore::StationsOf(const QList<long long> &cardIds)
{
    QHash<long long, int> stations;
    if (cardIds.isEmpty())
        return stations;
    query_.Reopen(QStringLiteral("select ID, ESTACAO from MONITOR_CARTAO where ID in (%1)").arg(IdList(cardIds)));
    for (; !query_.Eof(); query_.Next())
        stations.insert(query_.FieldByName(QStringLiteral("ID")).AsInteger(),
                        int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger()));
    query_.Close();
    return stations;
}

int KitchenCardStore::Acknowledge(const QList<long long> &cardIds)
{
    if (cardIds.isEmpty())
        return 0;
    query_.SetSql(
        QStringLiteral("update MONITOR_CARTAO set VISTO = ? where ID in (%1) and VISTO is null and SEQ is not "
                       "null")
            .arg(IdList(cardIds)));
    query_.Bind({Now()});
    return int(query_.ExecuteCountingRows());
}

std::vector<UnseenCard> KitchenCardStore::UnseenCards(const QDateTime &since)
{
    query_.Reopen(QStringLiteral("select ID, ESTACAO, MOSTRADO from MONITOR_CARTAO where MOSTRADO >= ? and VISTO is "
                                 "null and SEM_TELA is null and ESTADO <> ? and SEQ is not null order by ID"),
                  {since.toString(kStamp), kBumped});
    std::vector<UnseenCard> cards;
    for (; !query_.Eof(); query_.Next())
        cards.push_back({query_.FieldByName(QStringLiteral("ID")).AsInteger(),
                         int(query_.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                         query_.FieldByName(QStringLiteral("MOSTRADO")).Raw().toDateTime()});
    query_.Close();
    return cards;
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
