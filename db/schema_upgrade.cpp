#include "db/schema_upgrade.h"

#include "db/sql_text.h"
#include "db/wakeup_trigger.h"
#include "print/layout.h"

namespace vantro {

namespace {

QString TableLookup(const QString &table)
{
    return QStringLiteral("select * from rdb$relation_fields  where RDB$RELATION_FIELDS.rdb$relation_name = ") + QuoteSql(table);
}

QString ColumnLookup(const QString &table, const QString &column)
{
    return TableLookup(table) + QStringLiteral(" AND  RDB$RELATION_FIELDS.RDB$FIELD_NAME = ") + QuoteSql(column);
}

// True when the look-up finds at least one catalogue row; the query stays open.
bool Finds(Query &lookup, const QString &sql)
{
    lookup.SetSql(sql);
    lookup.Open();
    return !lookup.Eof();
}

void Run(Query &query, const QStringList &lines)
{
    query.Clear();
    for (const QString &line : lines)
        query.Add(line);
    query.Execute();
}

// The settings tables may already exist under another definition, or the
// user may lack rights: such failures are left to the steps that follow.
template <typename Step>
void Tolerated(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

void CreateTable(Datasets &d, const QString &table, const QStringList &definition)
{
    Tolerated([&] {
        if (!Finds(d.erro2, TableLookup(table)))
            Run(d.erro, definition);
    });
}

} // namespace

QString OptionFlag64(long long scc4)
{
    return HasBit(scc4, 64);
}

void RunSchemaUpgrade(Datasets &d, long long scc4)
{
    CreateTable(d, QStringLiteral("FECHAR"), {QStringLiteral("CREATE TABLE FECHAR ("), QStringLiteral("FECHAR VARCHAR(1)"), QStringLiteral(")")});
    CreateTable(d, QStringLiteral("CONFIG"),
                {QStringLiteral("CREATE TABLE CONFIG ("), QStringLiteral("COVER VARCHAR(1),"), QStringLiteral("SERV  VARCHAR(1),"),
                 QStringLiteral("VLRCOVER  FLOAT,"), QStringLiteral("VLRSERV   FLOAT"), QStringLiteral(")")});
    CreateTable(d, QStringLiteral("PROMOCAO"), {QStringLiteral("CREATE TABLE PROMOCAO ("), QStringLiteral("PROMOCAO  VARCHAR(1)"), QStringLiteral(")")});
    Tolerated([&] {
        if (Finds(d.erro2, TableLookup(QStringLiteral("GERAID"))))
            return;
        Run(d.erro, {QStringLiteral("CREATE TABLE GERAID ("), QStringLiteral("ID  INTEGER NOT NULL"), QStringLiteral(")")});
        Run(d.erro, {QStringLiteral("insert into GERAID (ID) values ('0') ")});
    });

    if (!Finds(d.erro2, ColumnLookup(QStringLiteral("FECHAR"), QStringLiteral("ABRIR"))))
        Run(d.erro, {QStringLiteral("ALTER TABLE FECHAR  ADD ABRIR VARCHAR(1);")});
    if (!Finds(d.Atualiza, ColumnLookup(QStringLiteral("MESA"), QStringLiteral("IMPRESSORA"))))
        Run(d.Atualiza3, {QStringLiteral("ALTER TABLE MESA   ADD IMPRESSORA VARCHAR(1);")});
    if (!Finds(d.erro2, ColumnLookup(QStringLiteral("CONFIG"), QStringLiteral("MAIOR"))))
        Run(d.erro, {QStringLiteral("ALTER TABLE CONFIG  ADD MAIOR VARCHAR(1);")});
    Run(d.erro, {QStringLiteral("UPDATE CONFIG SET MAIOR = ") + QuoteSql(OptionFlag64(scc4))});
    d.Atualiza.Close();
    EnsureWakeupTrigger(d);
}

} // namespace vantro
