/*
 * Turns one relayed card into a stored card per station. Fitted copies the card with the station
 * set and each text cut to its column's width. WriteKitchenCards then sends the copy in execute
 * blocks of up to ten items each. The first block draws the card's id from the generator and
 * inserts the card with its first items, and each later block reuses that id for the items that
 * remain. Every block returns rows of ID and ITEM, which put the database's ids into the copy that
 * is returned.
 */
#include "display/store/card_writer.h"

#include "display/store/card_columns.h"

#include <algorithm>

namespace vantro {

namespace {

// Items per statement: a few fixed texts, each prepared once.
constexpr size_t kItemsPerStatement = 10;

// The item columns' parameters and inserts of `count` items from position
// :FIRST on; each inserted id is returned as ITEM, one row each.
void AddItems(QStringList &parameters, QStringList &body, size_t count)
{
    // The suffix n keeps each item's parameters apart within one block, so item 3 binds :P3 and
    // takes position :FIRST + 3.
    for (size_t n = 0; n < count; ++n) {
        parameters << QStringLiteral(
                          "Q%1 type of column MONITOR_ITEM.QUANT = ?, P%1 type of column "
                          "MONITOR_ITEM.PRODUTO = ?, C%1 type of column MONITOR_ITEM.COMPLEMENTOS = ?, "
                          "N%1 type of column MONITOR_ITEM.NOTA = ?, A%1 type of column MONITOR_ITEM.ALERGIAS = ?")
                          .arg(n);
        // The suspend after each insert yields one row per item, in insert order, and that order
        // is how WriteKitchenCards matches the returned ids to items.
        body << QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, COMPLEMENTOS, NOTA, "
                               "ALERGIAS) values (:ID, :FIRST + %1, :Q%1, :P%1, :C%1, :N%1, :A%1) returning ID into "
                               ":ITEM; suspend;")
                    .arg(n);
    }
}

// The card with its first `count` items, or (card false) `count` more
// items of the card ID.
QString WriteText(bool card, size_t count)
{
    // The text depends only on `card` and `count`, so the same few texts recur and each is
    // prepared once.
    QStringList parameters, body;
    if (card) {
        parameters << QStringLiteral(
            "PEDIDO type of column MONITOR_CARTAO.PEDIDO = ?, MESA type of column MONITOR_CARTAO.MESA = ?, "
            "GARCOM type of column MONITOR_CARTAO.GARCOM = ?, ESTACAO integer = ?, CRIADO timestamp = ?, "
            "ALERGIAS type of column MONITOR_CARTAO.ALERGIAS = ?");
        // ID is the block's output variable, so setting it here keys the card insert and also
        // returns the id on every row.
        body << QStringLiteral("ID = gen_id(MONITOR_CARTAO_ID, 1); "
                               "insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, ALERGIAS) "
                               "values (:ID, :PEDIDO, :MESA, :GARCOM, :ESTACAO, :CRIADO, :ALERGIAS);");
        // With no items nothing else would suspend, so this row is the only way the new card's id
        // comes back.
        if (count == 0)
            body << QStringLiteral("suspend;");
    } else {
        parameters << QStringLiteral("CARD integer = ?");
        // A later block inserts under the id the first block returned, passed in as CARD.
        body << QStringLiteral("ID = :CARD;");
    }
    // FIRST is the one-based position of this block's first item on the card.
    parameters << QStringLiteral("FIRST integer = ?");
    AddItems(parameters, body, count);
    return QStringLiteral("execute block (") + parameters.join(QStringLiteral(", "))
           + QStringLiteral(") returns (ID integer, ITEM integer) as begin ") + body.join(QLatin1Char(' '))
           + QStringLiteral(" end");
}

// The allergy words as stored; NULL for none, so "no alert" is one test.
QVariant AllergyText(const QString &words)
{
    return words.isEmpty() ? QVariant() : QVariant(words);
}

// The copy keeps the ids that are later set on it in line with what the database holds, since its
// texts are already cut to fit.
StoredCard Fitted(const StoredCard &card, int station)
{
    StoredCard stored = card;
    stored.station = station;
    stored.orderNumber.truncate(CardWidth::kOrderNumber);
    stored.table.truncate(CardWidth::kTable);
    stored.waiter.truncate(CardWidth::kWaiter);
    stored.allergies.truncate(CardWidth::kAllergies);
    for (StoredItem &item : stored.items) {
        item.allergies.truncate(CardWidth::kAllergies);
        item.quantity.truncate(CardWidth::kQuantity);
        item.product.truncate(CardWidth::kProduct);
        item.note.truncate(CardWidth::kNote);
        // The complements are joined, cut to the column and split again, so a cut can shorten the
        // last one or drop later ones; an empty join gives an empty list rather than one empty
        // line.
        const QString complements = item.complements.join(QLatin1Char('\n')).left(CardWidth::kComplements);
        item.complements = complements.isEmpty() ? QStringList() : complements.split(QLatin1Char('\n'));
    }
    return stored;
}

// The items' texts; the complements as one column, one a line.
QVariantList ItemValues(const std::vector<StoredItem> &items, size_t first, size_t count)
{
    QVariantList values;
    // The values follow AddItems' parameter order, Q, P, C, N and A for each item in turn.
    for (size_t n = first; n < first + count; ++n)
        values << items[n].quantity << items[n].product << items[n].complements.join(QLatin1Char('\n')) << items[n].note
               << AllergyText(items[n].allergies);
    return values;
}

} // namespace

std::vector<StoredCard> WriteKitchenCards(Query &statement, const StoredCard &card, const std::vector<int> &stations)
{
    std::vector<StoredCard> written;
    for (const int station : stations) {
        StoredCard stored = Fitted(card, station);
        // The first == 0 test runs one statement even for a card without items, so the card is
        // still written; 23 items go in three statements, items 1 to 10 with the card, then 11 to
        // 20, then 21 to 23.
        for (size_t first = 0; first == 0 || first < stored.items.size(); first += kItemsPerStatement) {
            const size_t count = std::min(kItemsPerStatement, stored.items.size() - first);
            QVariantList values;
            if (first == 0)
                values << stored.orderNumber << stored.table << stored.waiter << station << stored.relayedAt
                       << AllergyText(stored.allergies);
            else
                values << stored.id;
            // Positions start at 1: with first 20 the block's FIRST is 21, and its three items
            // take POSICAO 21, 22 and 23.
            values << int(first) + 1;
            // The bound values are the card's fields or CARD, then FIRST, then the items, in the
            // same order as WriteText declares its parameters.
            statement.Reopen(WriteText(first == 0, count), values + ItemValues(stored.items, first, count));
            size_t item = first;
            // Rows arrive one per inserted item in order, so `item` advances with them; the row of
            // a card without items has a null ITEM and only sets the id.
            for (; !statement.Eof(); statement.Next()) {
                stored.id = statement.FieldByName(QStringLiteral("ID")).AsInteger();
                if (!statement.FieldByName(QStringLiteral("ITEM")).IsNull())
                    stored.items[item++].id = statement.FieldByName(QStringLiteral("ITEM")).AsInteger();
            }
            statement.Close();
        }
        written.push_back(std::move(stored));
    }
    return written;
}

} // namespace vantro
