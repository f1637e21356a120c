#include "display/model/pass_board.h"

namespace vantro {

namespace {

bool Shown(const Order &order, const PassBoardFilter &filter)
{
    return !filter.byWaiter || (filter.waiterName && order.Text("garcom") == *filter.waiterName);
}

qint64 ReadySince(const Order &order)
{
    return order.readySince;
}

qint64 Relayed(const Order &order)
{
    return order.Relayed();
}

std::vector<Order> Chosen(const std::vector<Order> &orders, const PassBoardFilter &filter, bool ready)
{
    std::vector<Order> chosen;
    for (const Order &order : orders) {
        if (order.Ready() == ready && Shown(order, filter))
            chosen.push_back(order);
    }
    SortRushedFirst(chosen, ready ? ReadySince : Relayed);
    return chosen;
}

} // namespace

QJsonArray ReadyOrders(const std::vector<Order> &orders, const PassBoardFilter &filter)
{
    QJsonArray ready;
    for (const Order &order : Chosen(orders, filter, true)) {
        QJsonArray items;
        for (const QJsonObject &card : order.cards) {
            for (const QJsonValue &item : card.value(QStringLiteral("itens")).toArray())
                items.append(QJsonObject{{QStringLiteral("quant"), item[QStringLiteral("quant")]},
                                         {QStringLiteral("produto"), item[QStringLiteral("produto")]}});
        }
        QJsonObject head = order.Head();
        head.insert(QStringLiteral("pronto"), order.readySince);
        head.insert(QStringLiteral("itens"), items);
        ready.append(head);
    }
    return ready;
}

QJsonArray CookingOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates,
                         const PassBoardFilter &filter)
{
    QJsonArray cooking;
    for (const Order &order : Chosen(orders, filter, false)) {
        QJsonObject head = order.Head();
        head.insert(QStringLiteral("criado"), order.Relayed());
        const std::optional<qint64> estimate = estimates.value(order.key);
        head.insert(QStringLiteral("estimativa"), estimate ? QJsonValue(*estimate) : QJsonValue());
        cooking.append(head);
    }
    return cooking;
}

} // namespace vantro
