#pragma once
// Cards and ready orders as the pages read them: the store's and the pass
// board's values written as JSON at the server's edge, and nowhere else.
// Times in ms since the epoch, 0 for none.
#include "display/model/expo_board.h"
#include "display/model/pass_board.h"
#include "display/store/card_rows.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vantro {

// "id", "pedido", "mesa", "garcom", "estacao", "criado", "estado",
// "alterado", "seq", "pronto", "baixado", "urgente", "alergias" (words, ""
// for none), "ciente" and "itens": each item's "id", "quant", "produto",
// "complementos", "nota", "estado", "alterado", "inicio", "pronto" and
// "alergias".
QJsonObject CardJson(const StoredCard &card);
QJsonArray CardsJson(const std::vector<StoredCard> &cards);

// "pedido", "mesa", "garcom", "pronto", "urgente", "cartoes" (ids) and
// "itens" ("quant" and "produto").
QJsonArray OrdersJson(const std::vector<ReadyOrder> &orders);
// "pedido", "mesa", "garcom", "criado", "urgente", "cartoes" and
// "estimativa" (null for none).
QJsonArray OrdersJson(const std::vector<CookingOrder> &orders);
// "pedido", "mesa", "garcom", "criado", "urgente", "cartoes", "pronto"
// (true when every station is done), "estimativa", "alergias", "aguardaCiente"
// and "estacoes": per card "estacao", "nome" and "estado" (aguardando,
// preparo, pronto, baixado).
QJsonArray OrdersJson(const std::vector<ExpoOrder> &orders);
// "estacao", "nome", "abertos" and "desde" (the oldest open card's relay).
QJsonArray LoadsJson(const std::vector<StationLoad> &loads);

} // namespace vantro
