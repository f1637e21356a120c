#include "display/model/orders.h"

#include <QJsonDocument>

#include <algorithm>

namespace vantro {

namespace {

const QString kBumped = QStringLiteral("baixado");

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
    if (Text(card, "estado") != kBumped)
        return done;
    qint64 bumped = Millis(card, "baixado");
    if (bumped == 0)
        bumped = Millis(card, "alterado");
    return done != 0 ? std::min(done, bumped) : bumped;
}

QString KeyOf(const QJsonObject &card)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{card.value(QStringLiteral("pedido")), card.value(QStringLiteral("mesa")),
                                 card.value(QStringLiteral("garcom"))})
            .toJson(QJsonDocument::Compact));
}

} // namespace

QString Order::Text(const char *field) const
{
    return vantro::Text(cards.front(), field);
}

qint64 Order::Relayed() const
{
    return Millis(cards.front(), "criado");
}

QJsonObject Order::Head() const
{
    QJsonArray ids;
    for (const QJsonObject &card : cards)
        ids.append(card.value(QStringLiteral("id")));
    return {{QStringLiteral("pedido"), Text("pedido")},
            {QStringLiteral("mesa"), Text("mesa")},
            {QStringLiteral("garcom"), Text("garcom")},
            {QStringLiteral("urgente"), urgentSince},
            {QStringLiteral("cartoes"), ids}};
}

std::vector<Order> GroupOrders(const QJsonArray &cards)
{
    std::vector<Order> orders;
    QHash<QString, size_t> index;
    for (const QJsonValue &value : cards) {
        const QJsonObject card = value.toObject();
        const QString key = KeyOf(card);
        const qint64 since = ReadySince(card);
        auto at = index.constFind(key);
        if (at == index.cend()) {
            at = index.insert(key, orders.size());
            orders.push_back({key, {}, since, 0});
        }
        Order &order = orders[*at];
        order.cards.push_back(card);
        order.readySince = since == 0 || order.readySince == 0 ? 0 : std::max(order.readySince, since);
        if (const qint64 urgent = Millis(card, "urgente"); urgent != 0)
            order.urgentSince = order.urgentSince == 0 ? urgent : std::min(order.urgentSince, urgent);
    }
    return orders;
}

CardProgress ProgressOf(const QJsonObject &card)
{
    if (Text(card, "estado") == kBumped)
        return CardProgress::Bumped;
    if (Millis(card, "pronto") != 0)
        return CardProgress::Ready;
    const QJsonArray items = card.value(QStringLiteral("itens")).toArray();
    const bool begun = std::any_of(items.begin(), items.end(), [](const QJsonValue &item) {
        return Text(item.toObject(), "estado") != QStringLiteral("novo");
    });
    return begun ? CardProgress::Cooking : CardProgress::Waiting;
}

QString ProgressText(CardProgress progress)
{
    switch (progress) {
    case CardProgress::Waiting:
        return QStringLiteral("aguardando");
    case CardProgress::Cooking:
        return QStringLiteral("preparo");
    case CardProgress::Ready:
        return QStringLiteral("pronto");
    case CardProgress::Bumped:
        break;
    }
    return kBumped;
}

void SortRushedFirst(std::vector<Order> &orders, qint64 (*since)(const Order &))
{
    std::stable_sort(orders.begin(), orders.end(), [since](const Order &a, const Order &b) {
        if ((a.urgentSince != 0) != (b.urgentSince != 0))
            return a.urgentSince != 0;
        if (a.urgentSince != b.urgentSince)
            return a.urgentSince < b.urgentSince;
        return since(a) < since(b);
    });
}

std::vector<OpenItem> OpenItemsOf(const std::vector<Order> &orders)
{
    std::vector<OpenItem> open;
    for (const Order &order : orders) {
        for (const QJsonObject &card : order.cards) {
            if (Text(card, "estado") == kBumped)
                continue;
            const qint64 urgent = Millis(card, "urgente");
            for (const QJsonValue &value : card.value(QStringLiteral("itens")).toArray()) {
                const QJsonObject item = value.toObject();
                if (Text(item, "estado") == QStringLiteral("pronto"))
                    continue;
                const qint64 started = Millis(item, "inicio");
                open.push_back({order.key, int(card.value(QStringLiteral("estacao")).toInt()), Text(item, "produto"),
                                Millis(card, "criado"), urgent ? std::optional(urgent) : std::nullopt,
                                started ? std::optional(started) : std::nullopt});
            }
        }
    }
    return open;
}

} // namespace vantro
