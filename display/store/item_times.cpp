#include "display/store/item_times.h"

#include "db/connection.h"
#include "db/query.h"

namespace vantro {

std::vector<ItemTime> ReadItemTimes(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Tempos"));
    // Cards by their relay time (indexed), items by card; the server works
    // out hour and duration so only four small columns travel.
    query.Reopen(QStringLiteral("select c.ESTACAO, extract(hour from c.CRIADO) as HORA, i.PRODUTO, "
                                "datediff(millisecond from c.CRIADO to coalesce(i.PRONTO, c.PRONTO, c.BAIXADO)) "
                                "as MS "
                                "from MONITOR_CARTAO c join MONITOR_ITEM i on i.CARTAO = c.ID "
                                "where c.CRIADO >= ? and c.CRIADO < ?"),
                 {range.first.startOfDay(), range.last.addDays(1).startOfDay()});
    std::vector<ItemTime> items;
    items.reserve(size_t(query.RecordCount()));
    for (; !query.Eof(); query.Next()) {
        const Field millis = query.FieldByName(QStringLiteral("MS"));
        ItemTime item{int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                      int(query.FieldByName(QStringLiteral("HORA")).AsInteger()),
                      query.FieldByName(QStringLiteral("PRODUTO")).AsText(), std::nullopt};
        if (!millis.IsNull() && millis.AsInteger() >= 0)
            item.millis = millis.AsInteger();
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<CardSightings> ReadCardSightings(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Tempos"));
    query.Reopen(QStringLiteral("select ESTACAO, count(*) as ENVIADOS, count(VISTO) as VISTOS, count(SEM_TELA) as "
                                "PAPEL from MONITOR_CARTAO where CRIADO >= ? and CRIADO < ? and MOSTRADO is not null "
                                "group by ESTACAO order by ESTACAO"),
                 {range.first.startOfDay(), range.last.addDays(1).startOfDay()});
    std::vector<CardSightings> stations;
    for (; !query.Eof(); query.Next())
        stations.push_back({int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("ENVIADOS")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("VISTOS")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("PAPEL")).AsInteger())});
    return stations;
}

} // namespace vantro
