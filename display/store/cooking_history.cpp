/*
 * Reads each done item of the cards relayed since a time, with its station, product, done time and
 * cooking milliseconds; coalesce picks the done and start times on the server, which also works
 * out their difference.
 */
#include "display/store/cooking_history.h"

#include "db/connection.h"
#include "db/query.h"

namespace vantro {

std::vector<CookedItem> ReadCookedItems(Connection &connection, const QDateTime &since)
{
    Query query(connection, Autocommit, QStringLiteral("Estimativas"));
    // The server works out the times, so four small columns travel.
    query.Reopen(QStringLiteral("select ESTACAO, PRODUTO, FEITO, datediff(millisecond from COMECO to FEITO) as MS "
                                "from (select c.ESTACAO, i.PRODUTO, coalesce(i.INICIO, c.CRIADO) as COMECO, "
                                "coalesce(i.PRONTO, c.PRONTO, c.BAIXADO) as FEITO "
                                "from MONITOR_CARTAO c join MONITOR_ITEM i on i.CARTAO = c.ID where c.CRIADO >= ?) "
                                "where FEITO is not null"),
                 {since});
    std::vector<CookedItem> items;
    // FEITO is never null here because the outer where drops those rows, so value_or only unwraps
    // the optional.
    items.reserve(size_t(query.RecordCount()));
    for (; !query.Eof(); query.Next()) {
        items.push_back(
            {int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
             query.FieldByName(QStringLiteral("PRODUTO")).AsText(),
             query.FieldByName(QStringLiteral("FEITO")).AsDateTime().value_or(QDateTime()).toMSecsSinceEpoch(),
             query.FieldByName(QStringLiteral("MS")).AsInteger()});
    }
    return items;
}

} // namespace vantro
