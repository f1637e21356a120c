#include "display/server/card_json.h"

namespace vantro {

namespace {

qint64 Millis(const std::optional<QDateTime> &moment)
{
    return moment && moment->isValid() ? moment->toMSecsSinceEpoch() : 0;
}

QJsonObject ItemJson(const StoredItem &item)
{
    return {{QStringLiteral("id"), item.id},
            {QStringLiteral("quant"), item.quantity},
            {QStringLiteral("produto"), item.product},
            {QStringLiteral("complementos"), QJsonArray::fromStringList(item.complements)},
            {QStringLiteral("nota"), item.note},
            {QStringLiteral("estado"), kItemStates.Text(item.state)},
            {QStringLiteral("pronto"), Millis(item.doneAt)}};
}

QJsonObject OrderJson(const ReadyOrder &order)
{
    QJsonArray cards;
    for (const long long id : order.cardIds)
        cards.append(id);
    QJsonArray items;
    for (const ReadyItem &item : order.items)
        items.append(QJsonObject{{QStringLiteral("quant"), item.quantity}, {QStringLiteral("produto"), item.product}});
    return {{QStringLiteral("pedido"), order.orderNumber},
            {QStringLiteral("mesa"), order.table},
            {QStringLiteral("garcom"), order.waiter},
            {QStringLiteral("pronto"), Millis(order.readySince)},
            {QStringLiteral("cartoes"), cards},
            {QStringLiteral("itens"), items}};
}

} // namespace

QJsonObject CardJson(const StoredCard &card)
{
    QJsonArray items;
    for (const StoredItem &item : card.items)
        items.append(ItemJson(item));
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
            {QStringLiteral("itens"), items}};
}

QJsonArray CardsJson(const std::vector<StoredCard> &cards)
{
    QJsonArray json;
    for (const StoredCard &card : cards)
        json.append(CardJson(card));
    return json;
}

QJsonArray OrdersJson(const std::vector<ReadyOrder> &orders)
{
    QJsonArray json;
    for (const ReadyOrder &order : orders)
        json.append(OrderJson(order));
    return json;
}

} // namespace vantro
