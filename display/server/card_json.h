#pragma once
// Cards and ready orders as the pages read them: the store's and the pass
// board's values written as JSON at the server's edge, and nowhere else.
// Times in ms since the epoch, 0 for none.
#include "display/model/pass_board.h"
#include "display/store/card_rows.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vantro {

// "id", "pedido", "mesa", "garcom", "estacao", "criado", "estado",
// "alterado", "seq", "pronto", "baixado" and "itens": each item's "id",
// "quant", "produto", "complementos", "nota", "estado" and "pronto".
QJsonObject CardJson(const StoredCard &card);
QJsonArray CardsJson(const std::vector<StoredCard> &cards);

// "pedido", "mesa", "garcom", "pronto", "cartoes" (ids) and "itens"
// ("quant" and "produto").
QJsonArray OrdersJson(const std::vector<ReadyOrder> &orders);

} // namespace vantro
