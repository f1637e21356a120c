#include "display/store/item_times.h"

#include "db/connection.h"
#include "db/query.h"

namespace vantro {

QString SecondsToDoneSql(const QString &itemDone, const QString &cardReady, const QString &cardBumped,
                         const QString &relayed)
{
    const QString millis = QStringLiteral("datediff(millisecond from %1 to coalesce(%2, %3, %4))")
                               .arg(relayed, itemDone, cardReady, cardBumped);
    // In tenths of milliseconds (NUMERIC(18,1)): the floor, not the rounding
    // a whole number would make of it.
    return QStringLiteral("case when %1 >= 0 then cast(floor(%1 / 1000) as integer) end").arg(millis);
}

std::vector<ItemTime> ReadItemTimes(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Tempos"));
    return ReadItemTimes(query, range);
}

std::vector<ItemTime> ReadItemTimes(Query &query, const DateRange &range)
{
    // Cards by their relay time (indexed), items by card; the server works
    // out hour and seconds so only four small columns travel. Days as the
    // clock wrote them: from midnight as written, whatever the clock did.
    // "+ 0" keeps the server from reading every item and looking its card
    // up: one day of a year's history takes 3 ms instead of 800.
    query.Reopen(QStringLiteral("select c.ESTACAO, extract(hour from c.CRIADO) as HORA, i.PRODUTO, %1 as SEGUNDOS "
                                "from MONITOR_CARTAO c join MONITOR_ITEM i on i.CARTAO = c.ID + 0 "
                                "where c.CRIADO >= cast(? as date) and c.CRIADO < cast(? as date)")
                     .arg(SecondsToDoneSql(QStringLiteral("i.PRONTO"), QStringLiteral("c.PRONTO"),
                                           QStringLiteral("c.BAIXADO"), QStringLiteral("c.CRIADO"))),
                 {range.first.toString(Qt::ISODate), range.last.addDays(1).toString(Qt::ISODate)});
    std::vector<ItemTime> items;
    items.reserve(size_t(query.RecordCount()));
    for (; !query.Eof(); query.Next()) {
        const Field seconds = query.FieldByName(QStringLiteral("SEGUNDOS"));
        items.push_back({int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                         int(query.FieldByName(QStringLiteral("HORA")).AsInteger()),
                         query.FieldByName(QStringLiteral("PRODUTO")).AsText(),
                         seconds.IsNull() ? std::nullopt : std::optional<int>(int(seconds.AsInteger()))});
    }
    return items;
}

std::vector<CardSightings> ReadCardSightings(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Tempos"));
    return ReadCardSightings(query, range);
}

std::vector<CardSightings> ReadCardSightings(Query &query, const DateRange &range)
{
    // Days as the clock wrote them, as the items' times.
    query.Reopen(QStringLiteral("select ESTACAO, count(*) as ENVIADOS, count(VISTO) as VISTOS, count(SEM_TELA) as "
                                "PAPEL from MONITOR_CARTAO where CRIADO >= cast(? as date) and CRIADO < cast(? as "
                                "date) and MOSTRADO is not null group by ESTACAO order by ESTACAO"),
                 {range.first.toString(Qt::ISODate), range.last.addDays(1).toString(Qt::ISODate)});
    std::vector<CardSightings> stations;
    for (; !query.Eof(); query.Next())
        stations.push_back({int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("ENVIADOS")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("VISTOS")).AsInteger()),
                            int(query.FieldByName(QStringLiteral("PAPEL")).AsInteger())});
    return stations;
}

} // namespace vantro
