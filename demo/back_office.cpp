/*
 * Demo helpers that read the main and handheld databases through autocommit queries. Two helpers
 * return one column of every row as text. PrintState writes four titled listings: bills, bill
 * items, the kitchen monitor and the handheld's pending rows, each ordered by its key column.
 */
#include "demo/back_office.h"

#include "db/connection.h"
#include "db/query.h"

#include <QTextStream>

namespace vantro::demo {

namespace {

QStringList Column(Connection &connection, const QString &sql, const QString &column)
{
    Query query(connection, Autocommit, QStringLiteral("Column"));
    query.SetSql(sql);
    query.Open();
    // Values are collected in row order until Eof.
    QStringList values;
    for (; !query.Eof(); query.Next())
        values << query.FieldByName(column).AsText();
    return values;
}

// One line per row: each column as "NAME=value", values as the program reads them.
void PrintRows(QTextStream &out, const QString &title, Connection &connection, const QString &sql,
               const QStringList &columns)
{
    Query query(connection, Autocommit, title);
    query.SetSql(sql);
    query.Open();
    out << title << QLatin1Char('\n');
    // An empty result prints the title followed by "(none)".
    if (query.Eof())
        out << "  (none)\n";
    for (; !query.Eof(); query.Next()) {
        QStringList fields;
        // Requested columns that the row set lacks are left out rather than raising an error.
        for (const QString &column : columns)
            if (query.HasField(column)) // IMPRESSORA comes with the program's first start
                fields << column + QLatin1Char('=') + query.FieldByName(column).AsText();
        // The fields of one row are separated by two spaces.
        out << "  " << fields.join(QStringLiteral("  ")) << QLatin1Char('\n');
    }
}

} // namespace

QStringList OpenTables(Connection &main)
{
    // There is no ORDER BY, so the list comes in whatever order the server returns.
    return Column(main, QStringLiteral("select mesa from cabmesa"), QStringLiteral("MESA"));
}

QStringList WaiterCodes(Connection &main)
{
    return Column(main, QStringLiteral("select codigo from vendedor"), QStringLiteral("CODIGO"));
}

void PrintState(Connection &main, Connection &handheld, QTextStream &out)
{
    // The listings are printed in this order; the first three read the main database, the last the
    // handheld one.
    PrintRows(out, QStringLiteral("Open bills (main CABMESA):"), main,
              QStringLiteral("select * from cabmesa order by mesa"),
              {QStringLiteral("MESA"), QStringLiteral("STATUS")});
    PrintRows(out, QStringLiteral("Bill items (main MESA):"), main, QStringLiteral("select * from mesa order by id"),
              {QStringLiteral("ID"), QStringLiteral("MESA"), QStringLiteral("IMPRESSORA"), QStringLiteral("VEND"),
               QStringLiteral("CODIGO"), QStringLiteral("NOMEP"), QStringLiteral("QUANT"), QStringLiteral("VALOR"),
               QStringLiteral("TEXTO")});
    PrintRows(out, QStringLiteral("Kitchen monitor (main COZINHA2):"), main,
              QStringLiteral("select * from cozinha2 order by id"),
              {QStringLiteral("ID"), QStringLiteral("IDMESA"), QStringLiteral("MESA"), QStringLiteral("GARCOM"),
               QStringLiteral("PRODUTO"), QStringLiteral("QUANT"), QStringLiteral("COMPL"), QStringLiteral("HORA")});
    PrintRows(out, QStringLiteral("Still pending (handheld MESA):"), handheld,
              QStringLiteral("select * from mesa order by id"),
              {QStringLiteral("ID"), QStringLiteral("COZINHA"), QStringLiteral("MESA"), QStringLiteral("IMP"),
               QStringLiteral("VEND"), QStringLiteral("NOMEP"), QStringLiteral("QUANT")});
}

} // namespace vantro::demo
