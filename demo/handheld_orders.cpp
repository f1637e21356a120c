/*
 * Writes pending order items and bill requests into the handheld database's mesa and complemento
 * tables, as literal SQL built from quoted values. NextId reads the next free id from both tables.
 * PlaceOrder and RequestBill take their ids from an IdSource, which is NextId by default, so
 * callers that share a counter can pass their own.
 */
#include "demo/handheld_orders.h"

#include "config/numbers.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/sql_text.h"

#include <algorithm>

namespace vantro::demo {

namespace {

void Execute(Connection &connection, const QString &sql)
{
    Query query(connection, Autocommit, QStringLiteral("Simulator"));
    query.SetSql(sql);
    query.Execute();
}

// Builds a " values (...)" clause with every value passed through QuoteSql, numbers included.
QString Values(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted << QuoteSql(value);
    return QStringLiteral(" values (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

long long NextId(Connection &handheld)
{
    Query query(handheld, Autocommit, QStringLiteral("NextId"));
    // The union all covers complemento too, so ids whose mesa row was deleted still count through
    // their complement lines.
    query.SetSql(QStringLiteral("select max(id) as top from (select id from mesa union all "
                                "select idmesa as id from complemento)"));
    query.Open();
    return query.FieldByName(QStringLiteral("top")).AsInteger() + 1;
}

// The order's rows go in one statement, so one commit: the relay, woken by
// the first row, never finds half an order and splits its ticket.
QList<long long> PlaceOrder(Connection &handheld, const Order &order, const IdSource &nextId)
{
    QList<long long> ids;
    QStringList inserts;
    for (const MenuItem &item : order.items) {
        // Nothing is written yet: an id read from the table again is the one just taken.
        const long long id = ids.isEmpty() ? nextId(handheld) : std::max(nextId(handheld), ids.last() + 1);
        // cozinha "9" marks a pending item, and imp carries the order's printer slot.
        inserts << QStringLiteral("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto)")
                       + Values({QString::number(id), order.tableKey, QStringLiteral("9"), QString::number(order.slot),
                                 order.waiter, item.name, DecimalText(item.quantity), item.code,
                                 DecimalText(item.price), item.note});
        for (const QString &line : item.complements)
            inserts << QStringLiteral("insert into complemento (idmesa, complemento)")
                           + Values({QString::number(id), line});
        ids << id;
    }
    // An order with no items writes nothing and returns an empty list.
    if (!inserts.isEmpty())
        Execute(handheld, QStringLiteral("execute block as begin ") + inserts.join(QStringLiteral("; "))
                              + QStringLiteral("; end"));
    return ids;
}

long long RequestBill(Connection &handheld, const QString &table, int persons, const IdSource &nextId)
{
    const long long id = nextId(handheld);
    // cozinha "7" marks a bill request, and quant carries the number of persons.
    Execute(handheld, QStringLiteral("insert into mesa (id, mesa, cozinha, quant)")
                          + Values({QString::number(id), table, QStringLiteral("7"), QString::number(persons)}));
    return id;
}

} // namespace vantro::demo
