#include "display/store/card_writer.h"

#include "db/generator_ids.h"
#include "display/store/card_columns.h"

namespace vantro {

namespace {

// The words as one text; NULL for none, so "no alert" is one test.
QVariant AllergyText(const QStringList &words)
{
    return words.isEmpty() ? QVariant() : QVariant(words.join(QStringLiteral(", ")).left(CardWidth::kAllergies));
}

} // namespace

void WriteKitchenCards(Query &inTransaction, const KitchenCard &card, const std::vector<int> &stations)
{
    if (stations.empty())
        return;
    QStringList allergies; // of any item, each once
    for (const KitchenCardItem &item : card.items) {
        for (const QString &word : item.allergies) {
            if (!allergies.contains(word))
                allergies << word;
        }
    }
    long long id = DrawIds(inTransaction, QStringLiteral("MONITOR_CARTAO_ID"), QStringLiteral("rdb$database"),
                           int(stations.size()));
    for (const int station : stations) {
        inTransaction.Run(QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, "
                                         "ALERGIAS) values (?, ?, ?, ?, ?, ?, ?)"),
                          {id, card.orderNumber.left(CardWidth::kOrderNumber), card.tableKey.left(CardWidth::kTable),
                           card.waiter.left(CardWidth::kWaiter), station, card.relayedAt, AllergyText(allergies)});
        int position = 0;
        for (const KitchenCardItem &item : card.items) {
            inTransaction.Run(QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, COMPLEMENTOS, "
                                             "NOTA, ALERGIAS) values (?, ?, ?, ?, ?, ?, ?)"),
                              {id, ++position, item.quantity.left(CardWidth::kQuantity),
                               item.product.left(CardWidth::kProduct),
                               item.complements.join(QLatin1Char('\n')).left(CardWidth::kComplements),
                               item.note.left(CardWidth::kNote), AllergyText(item.allergies)});
        }
        ++id;
    }
}

} // namespace vantro
