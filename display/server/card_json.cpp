/*
 * Writes the store's cards and the boards' orders as JSON objects field by field, under the
 * Portuguese keys the pages read. Moments pass through Millis, so a missing or invalid time
 * becomes 0, while estimates become null instead. The three OrdersJson overloads share Each, which
 * picks the matching OrderJson by element type. Cooking and expo orders start from HeadJson and
 * add their own fields; ready orders are written whole.
 */
#include "display/server/card_json.h"

#include "display/model/station_watch.h"

namespace vantro {

namespace {

qint64 Millis(const std::optional<QDateTime> &moment)
{
    // An absent and an invalid time both become 0, the pages' mark for none.
    return moment && moment->isValid() ? moment->toMSecsSinceEpoch() : 0;
}

QJsonValue Estimate(const std::optional<qint64> &readyAt)
{
    // Null rather than 0: an estimate is either a moment or missing.
    return readyAt ? QJsonValue(*readyAt) : QJsonValue();
}

QJsonObject ItemJson(const StoredItem &item)
{
    // States go out as text through kItemStates, not as enum numbers.
    return {{QStringLiteral("id"), item.id},
            {QStringLiteral("quant"), item.quantity},
            {QStringLiteral("produto"), item.product},
            {QStringLiteral("complementos"), QJsonArray::fromStringList(item.complements)},
            {QStringLiteral("nota"), item.note},
            {QStringLiteral("estado"), kItemStates.Text(item.state)},
            {QStringLiteral("alterado"), Millis(item.changedAt)},
            {QStringLiteral("inicio"), Millis(item.startedAt)},
            {QStringLiteral("pronto"), Millis(item.doneAt)},
            {QStringLiteral("alergias"), item.allergies}};
}

QJsonArray Ids(const QList<long long> &ids)
{
    QJsonArray json;
    for (const long long id : ids)
        json.append(id);
    return json;
}

// Fields shared by cooking and expo orders; "cartoes" lists the ids of the order's cards.
QJsonObject HeadJson(const OrderHead &head)
{
    return {{QStringLiteral("pedido"), head.orderNumber},
            {QStringLiteral("mesa"), head.table},
            {QStringLiteral("garcom"), head.waiter},
            {QStringLiteral("criado"), Millis(head.relayedAt)},
            {QStringLiteral("urgente"), Millis(head.rushedSince)},
            {QStringLiteral("cartoes"), Ids(head.cardIds)}};
}

QJsonObject OrderJson(const ReadyOrder &order)
{
    QJsonArray items;
    // Ready items carry only quantity and product.
    for (const ReadyItem &item : order.items)
        items.append(QJsonObject{{QStringLiteral("quant"), item.quantity}, {QStringLiteral("produto"), item.product}});
    // Here "pronto" is the ready moment in ms, while the expo object uses the same key for a
    // true/false flag.
    return {{QStringLiteral("pedido"), order.orderNumber},
            {QStringLiteral("mesa"), order.table},
            {QStringLiteral("garcom"), order.waiter},
            {QStringLiteral("pronto"), Millis(order.readySince)},
            {QStringLiteral("urgente"), Millis(order.rushedSince)},
            {QStringLiteral("cartoes"), Ids(order.cardIds)},
            {QStringLiteral("itens"), items}};
}

QJsonObject OrderJson(const CookingOrder &order)
{
    QJsonObject json = HeadJson(order.head);
    // Only the estimate is added to the shared head.
    json.insert(QStringLiteral("estimativa"), Estimate(order.readyEstimate));
    return json;
}

QJsonObject OrderJson(const ExpoOrder &order)
{
    // One entry per station, with its name and its progress as text.
    QJsonArray stations;
    for (const ExpoStation &station : order.stations)
        stations.append(QJsonObject{{QStringLiteral("estacao"), station.station},
                                    {QStringLiteral("nome"), StationName(station.station)},
                                    {QStringLiteral("estado"), kCardProgress.Text(station.progress)}});
    QJsonObject json = HeadJson(order.head);
    json.insert(QStringLiteral("pronto"), order.ready);
    json.insert(QStringLiteral("estimativa"), Estimate(order.readyEstimate));
    json.insert(QStringLiteral("estacoes"), stations);
    json.insert(QStringLiteral("alergias"), order.allergies);
    json.insert(QStringLiteral("aguardaCiente"), order.awaitsAcknowledgement);
    return json;
}

// Overload resolution on Shown picks the OrderJson above, so a new order type needs its own
// OrderJson.
template <typename Shown>
QJsonArray Each(const std::vector<Shown> &orders)
{
    QJsonArray json;
    for (const Shown &order : orders)
        json.append(OrderJson(order));
    return json;
}

} // namespace

QJsonObject CardJson(const StoredCard &card)
{
    QJsonArray items;
    for (const StoredItem &item : card.items)
        items.append(ItemJson(item));
    // Every timestamp field goes through Millis, so a card never bumped or rushed reads 0 there.
    return {{QStringLiteral("id"), card.id},
            {QStringLiteral("pedido"), card.orderNumber},
            {QStringLiteral("mesa"), card.table},
            {QStringLiteral("garcom"), card.waiter},
            {QStringLiteral("estacao"), card.station},
            {QStringLiteral("criado"), Millis(card.relayedAt)},
            {QStringLiteral("estado"), kCardStates.Text(card.state)},
            {QStringLiteral("alterado"), Millis(card.changedAt)},
            {QStringLiteral("seq"), card.seq},
            {QStringLiteral("pronto"), Millis(card.readyAt)},
            {QStringLiteral("baixado"), Millis(card.bumpedAt)},
            {QStringLiteral("urgente"), Millis(card.rushedAt)},
            {QStringLiteral("alergias"), card.allergies},
            {QStringLiteral("ciente"), Millis(card.acknowledgedAt)},
            {QStringLiteral("itens"), items}};
}

// The cards keep the order they are given.
QJsonArray CardsJson(const std::vector<StoredCard> &cards)
{
    QJsonArray json;
    for (const StoredCard &card : cards)
        json.append(CardJson(card));
    return json;
}

QJsonArray OrdersJson(const std::vector<ReadyOrder> &orders)
{
    return Each(orders);
}

QJsonArray OrdersJson(const std::vector<CookingOrder> &orders)
{
    return Each(orders);
}

QJsonArray OrdersJson(const std::vector<ExpoOrder> &orders)
{
    return Each(orders);
}

QJsonArray LoadsJson(const std::vector<StationLoad> &loads)
{
    QJsonArray json;
    // "desde" is 0 when the station has no oldest moment.
    for (const StationLoad &load : loads)
        json.append(QJsonObject{{QStringLiteral("estacao"), load.station},
                                {QStringLiteral("nome"), StationName(load.station)},
                                {QStringLiteral("abertos"), load.open},
                                {QStringLiteral("desde"), Millis(load.oldest)}});
    return json;
}

} // namespace vantro
