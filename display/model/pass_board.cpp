#include "display/model/pass_board.h"

#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace vantro {

namespace {

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

qint64 Millis(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toInteger();
}

// When the card became ready; 0 while it is not. A bumped card is ready
// since its items were done or it was bumped, whichever came first; a bump
// from before bump times were kept counts from its last change.
qint64 ReadySince(const QJsonObject &card)
{
    const qint64 done = Millis(card, "pronto");
    if (Text(card, "estado") != QStringLiteral("baixado"))
        return done;
    qint64 bumped = Millis(card, "baixado");
    if (bumped == 0)
        bumped = Millis(card, "alterado");
    return done != 0 ? std::min(done, bumped) : bumped;
}

struct Order {
    QJsonObject first;
    qint64 readySince = 0;
    bool ready = true;
    QJsonArray cards;
    QJsonArray items;
};

bool Shown(const QJsonObject &card, const PassBoardFilter &filter)
{
    return !filter.byWaiter || (filter.waiterName && Text(card, "garcom") == *filter.waiterName);
}

} // namespace

QJsonArray ReadyOrders(const QJsonArray &cards, const PassBoardFilter &filter)
{
    std::vector<Order> orders;
    for (const QJsonValue &value : cards) {
        const QJsonObject card = value.toObject();
        if (!Shown(card, filter))
            continue;
        auto order = std::find_if(orders.begin(), orders.end(), [&](const Order &o) {
            for (const char *key : {"pedido", "mesa", "garcom"}) {
                if (Text(o.first, key) != Text(card, key))
                    return false;
            }
            return true;
        });
        if (order == orders.end())
            order = orders.insert(orders.end(), Order{card, 0, true, {}, {}});
        const qint64 since = ReadySince(card);
        order->ready = order->ready && since != 0;
        order->readySince = std::max(order->readySince, since);
        order->cards.append(card.value(QStringLiteral("id")));
        for (const QJsonValue &item : card.value(QStringLiteral("itens")).toArray())
            order->items.append(QJsonObject{{QStringLiteral("quant"), item[QStringLiteral("quant")]},
                                            {QStringLiteral("produto"), item[QStringLiteral("produto")]}});
    }
    std::erase_if(orders, [](const Order &order) { return !order.ready; });
    std::stable_sort(orders.begin(), orders.end(),
                     [](const Order &a, const Order &b) { return a.readySince < b.readySince; });
    QJsonArray ready;
    for (const Order &order : orders) {
        ready.append(QJsonObject{{QStringLiteral("pedido"), Text(order.first, "pedido")},
                                 {QStringLiteral("mesa"), Text(order.first, "mesa")},
                                 {QStringLiteral("garcom"), Text(order.first, "garcom")},
                                 {QStringLiteral("pronto"), order.readySince},
                                 {QStringLiteral("cartoes"), order.cards},
                                 {QStringLiteral("itens"), order.items}});
    }
    return ready;
}

} // namespace vantro
