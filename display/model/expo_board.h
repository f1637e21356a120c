#pragma once
// The expeditor's screen (/expo): every open order across stations, where
// each station stands with it, its estimate, and each station's load.
#include "display/model/orders.h"

#include <QJsonArray>

namespace vantro {

// "Cozinha N", as the screens' titles name a station.
QString StationName(int station);

// Every order not delivered, rushed first, then oldest first: its head
// (Order::Head), "criado", "pronto" (true when every station is done),
// "estimativa" (ms; null when ready or without enough history) and
// "estacoes": per card {"estacao", "nome", "estado"} with estado
// "aguardando", "preparo", "pronto" or "baixado".
QJsonArray ExpoOrders(const std::vector<Order> &orders, const ReadyEstimates &estimates);

// Per station with cards not bumped, by station: "estacao", "nome",
// "abertos" (how many) and "desde" (the oldest one's relay, ms).
QJsonArray StationLoads(const std::vector<Order> &orders);

} // namespace vantro
