#include "display/store/card_writer.h"

namespace vantro {

namespace {

// The first of `count` consecutive card ids, drawn in one step.
long long DrawCardIds(Query &statement, int count)
{
    statement.Reopen(QStringLiteral("select gen_id(MONITOR_CARTAO_ID, cast(? as bigint)) as ID from rdb$database"),
                     {count});
    const long long last = statement.FieldByName(QStringLiteral("ID")).AsInteger();
    statement.Close();
    return last - count + 1;
}

} // namespace

void WriteKitchenCards(Query &statement, const KitchenCard &card, const std::vector<int> &stations)
{
    if (stations.empty())
        return;
    long long id = DrawCardIds(statement, int(stations.size()));
    for (const int station : stations) {
        statement.Run(QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {id, card.orderNumber.left(20), card.tableKey.left(30), card.waiter.left(60), station,
                       card.relayedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))});
        int position = 0;
        for (const KitchenCardItem &item : card.items) {
            statement.Run(QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, COMPLEMENTOS, "
                                         "NOTA) values (?, ?, ?, ?, ?, ?)"),
                          {id, ++position, item.quantity.left(20), item.product.left(250),
                           item.complements.join(QLatin1Char('\n')).left(2000), item.note.left(500)});
        }
        ++id;
    }
}

} // namespace vantro
