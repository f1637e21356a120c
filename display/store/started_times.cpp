#include "display/store/started_times.h"

#include "db/connection.h"
#include "db/query.h"

namespace vantro {

std::vector<StartedTime> ReadStartedTimes(Connection &connection, const DateRange &range)
{
    Query query(connection, Autocommit, QStringLiteral("Inicios"));
    query.Reopen(QStringLiteral("select ESTACAO, HORA, datediff(millisecond from CRIADO to INICIO) as ESPERA, "
                                "datediff(millisecond from INICIO to FEITO) as PREPARO from ("
                                "select c.ESTACAO, extract(hour from c.CRIADO) as HORA, c.CRIADO, i.INICIO, "
                                "coalesce(i.PRONTO, c.PRONTO, c.BAIXADO) as FEITO "
                                "from MONITOR_CARTAO c join MONITOR_ITEM i on i.CARTAO = c.ID "
                                "where c.CRIADO >= ? and c.CRIADO < ? and i.INICIO is not null) "
                                "where FEITO >= INICIO and INICIO >= CRIADO"),
                 {range.first.startOfDay(), range.last.addDays(1).startOfDay()});
    std::vector<StartedTime> items;
    for (; !query.Eof(); query.Next())
        items.push_back({int(query.FieldByName(QStringLiteral("ESTACAO")).AsInteger()),
                         int(query.FieldByName(QStringLiteral("HORA")).AsInteger()),
                         query.FieldByName(QStringLiteral("ESPERA")).AsInteger(),
                         query.FieldByName(QStringLiteral("PREPARO")).AsInteger()});
    return items;
}

} // namespace vantro
