#include "display/model/expo_board.h"

#include <map>

namespace vantro {

QString StationName(int station)
{
    return QStringLiteral("Cozinha %1").arg(station);
}

QJsonArray ExpoOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates)
{
    std::vector<Order> sorted = orders;
    SortRushedFirst(sorted, [](const Order &order) { return order.Relayed(); });
    QJsonArray expo;
    for (const Order &order : sorted) {
        QJsonArray stations;
        for (const QJsonObject &card : order.cards) {
            const int station = card.value(QStringLiteral("estacao")).toInt();
            stations.append(QJsonObject{{QStringLiteral("estacao"), station},
                                        {QStringLiteral("nome"), StationName(station)},
                                        {QStringLiteral("estado"), ProgressText(ProgressOf(card))}});
        }
        const std::optional<qint64> estimate = order.Ready() ? std::nullopt : estimates.value(order.key);
        QJsonObject line = order.Head();
        line.insert(QStringLiteral("criado"), order.Relayed());
        line.insert(QStringLiteral("pronto"), order.Ready());
        line.insert(QStringLiteral("estimativa"), estimate ? QJsonValue(*estimate) : QJsonValue());
        line.insert(QStringLiteral("estacoes"), stations);
        expo.append(line);
    }
    return expo;
}

QJsonArray StationLoads(const std::vector<Order> &orders)
{
    std::map<int, std::pair<int, qint64>> loads; // station: open cards, oldest relay
    for (const Order &order : orders) {
        for (const QJsonObject &card : order.cards) {
            if (ProgressOf(card) == CardProgress::Bumped)
                continue;
            auto &[open, oldest] = loads[card.value(QStringLiteral("estacao")).toInt()];
            const qint64 relayed = card.value(QStringLiteral("criado")).toInteger();
            oldest = open++ == 0 ? relayed : std::min(oldest, relayed);
        }
    }
    QJsonArray stations;
    for (const auto &[station, load] : loads)
        stations.append(QJsonObject{{QStringLiteral("estacao"), station},
                                    {QStringLiteral("nome"), StationName(station)},
                                    {QStringLiteral("abertos"), load.first},
                                    {QStringLiteral("desde"), load.second}});
    return stations;
}

} // namespace vantro
