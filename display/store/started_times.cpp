/*
 * Builds SQL that turns a card's relay time, an item's start and its done time into whole seconds
 * of waiting and of cooking. It then reads those seconds for each item, with its card's station
 * and relay hour, over a range of days. The Connection overload opens its own autocommit statement
 * and hands it to the Query overload, which runs one select and copies each row.
 */
#include "display/store/started_times.h"

#include "db/connection.h"
#include "db/query.h"

namespace vantro {

// Both forms share the same CASE condition, so an item yields both values or neither. `cooking`
// only picks the endpoints: relay to start for the wait, start to done for cooking. For example,
// 90,500 ms between them floors to 90 seconds.
QString StartedSecondsSql(bool cooking, const QString &relayed, const QString &started, const QString &done)
{
    // Tenths of milliseconds on some servers (NUMERIC(18,1)): the floor.
    return QStringLiteral("case when %2 >= %1 and %3 >= %2 then cast(floor(datediff(millisecond from %4 to %5) / "
                          "1000) as integer) end")
        .arg(relayed, started, done, cooking ? started : relayed, cooking ? done : started);
}

std::vector<StartedTime> ReadStartedTimes(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Inicios"));
    return ReadStartedTimes(query, range);
}

std::vector<StartedTime> ReadStartedTimes(Query &query, const DateRange &range)
{
    // Cards by their relay time, items by card, as the items' times are read.
    const QString done = QStringLiteral("coalesce(i.PRONTO, c.PRONTO, c.BAIXADO)");
    const QString relayed = QStringLiteral("c.CRIADO");
    const QString started = QStringLiteral("i.INICIO");
    // Filtering on ESPERA alone is enough, because PREPARO is NULL exactly when ESPERA is. The
    // upper bound is the day after range.last, so that whole last day is read: a range ending on
    // the 5th reads cards relayed before the 6th.
    query.Reopen(QStringLiteral("select ESTACAO, HORA, ESPERA, PREPARO from (select c.ESTACAO, extract(hour from "
                                "c.CRIADO) as HORA, %1 as ESPERA, %2 as PREPARO from MONITOR_CARTAO c join "
                                "MONITOR_ITEM i on i.CARTAO = c.ID + 0 where c.CRIADO >= cast(? as date) and "
                                "c.CRIADO < cast(? as date) and i.INICIO is not null) where ESPERA is not null")
                     .arg(StartedSecondsSql(false, relayed, started, done),
                          StartedSecondsSql(true, relayed, started, done)),
                 {range.first.toString(Qt::ISODate), range.last.addDays(1).toString(Qt::ISODate)});
    std::vector<StartedTime> items;
    for (; !query.Eof(); query.Next())
        items.push_back({int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                         int(query.FieldByName(QStringLiteral("HORA")).AsInteger()),
                         int(query.FieldByName(QStringLiteral("ESPERA")).AsInteger()),
                         int(query.FieldByName(QStringLiteral("PREPARO")).AsInteger())});
    return items;
}

} // namespace vantro
