#include "db/schema_upgrade.h"

#include "config/fixed_choices.h"
#include "config/numbers.h"
#include "db/own_objects.h"
#include "db/sql_text.h"

namespace vantro {

namespace {

QString TableLookup(const QString &table)
{
    return QStringLiteral("select * from rdb$relation_fields  where RDB$RELATION_FIELDS.rdb$relation_name = ")
           + QuoteSql(table);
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
        if (!Finds(d.handheldLookup, TableLookup(table)))
            Run(d.handheldStatement, definition);
    });
}

} // namespace

QString OptionFlag64(long long scc4)
{
    return FlagText(HasBit(scc4, 64));
}

void RunSchemaUpgrade(Datasets &d, long long scc4)
{
    CreateTable(d, QStringLiteral("FECHAR"),
                {QStringLiteral("CREATE TABLE FECHAR ("), QStringLiteral("FECHAR VARCHAR(1)"), QStringLiteral(")")});
    CreateTable(d, QStringLiteral("CONFIG"),
                {QStringLiteral("CREATE TABLE CONFIG ("), QStringLiteral("COVER VARCHAR(1),"),
                 QStringLiteral("SERV  VARCHAR(1),"), QStringLiteral("VLRCOVER  FLOAT,"),
                 QStringLiteral("VLRSERV   FLOAT"), QStringLiteral(")")});
    CreateTable(d, QStringLiteral("PROMOCAO"),
                {QStringLiteral("CREATE TABLE PROMOCAO ("), QStringLiteral("PROMOCAO  VARCHAR(1)"),
                 QStringLiteral(")")});
    Tolerated([&] {
        if (Finds(d.handheldLookup, TableLookup(QStringLiteral("GERAID"))))
            return;
        Run(d.handheldStatement,
            {QStringLiteral("CREATE TABLE GERAID ("), QStringLiteral("ID  INTEGER NOT NULL"), QStringLiteral(")")});
        Run(d.handheldStatement, {QStringLiteral("insert into GERAID (ID) values ('0') ")});
    });

    if (!Finds(d.handheldLookup, ColumnLookup(QStringLiteral("FECHAR"), QStringLiteral("ABRIR"))))
        Run(d.handheldStatement, {QStringLiteral("ALTER TABLE FECHAR  ADD ABRIR VARCHAR(1);")});
    AddSlotColumn(d);
    if (!Finds(d.handheldLookup, ColumnLookup(QStringLiteral("CONFIG"), QStringLiteral("MAIOR"))))
        Run(d.handheldStatement, {QStringLiteral("ALTER TABLE CONFIG  ADD MAIOR VARCHAR(1);")});
    Run(d.handheldStatement, {QStringLiteral("UPDATE CONFIG SET MAIOR = ") + QuoteSql(OptionFlag64(scc4))});
    d.mainStatement.Close();
    EnsureOwnObjects(d);
}

// The slot of each copied item, in a column the back office does not have.
void AddSlotColumn(Datasets &d)
{
    if (!Finds(d.mainStatement, ColumnLookup(QStringLiteral("MESA"), QStringLiteral("IMPRESSORA"))))
        Run(d.mainSchemaChange, {QStringLiteral("ALTER TABLE MESA   ADD IMPRESSORA VARCHAR(1);")});
}

// Runs the definition unless the catalogue already lists the table.
void CreateMainTable(Datasets &d, const QString &table, const QStringList &definition)
{
    const bool exists = Finds(d.mainStatement, TableLookup(table));
    d.mainStatement.Close();
    if (!exists)
        Run(d.mainSchemaChange, definition);
}

// Adds to an existing table the columns ("NAME TYPE") it lacks, its rows kept
// (NULL there); false when the table does not exist yet.
bool AddLaterColumns(Datasets &d, const QString &table, const QStringList &columns)
{
    QStringList existing;
    for (Finds(d.mainStatement, TableLookup(table)); !d.mainStatement.Eof(); d.mainStatement.Next())
        existing << d.mainStatement.FieldByName(QStringLiteral("RDB$FIELD_NAME")).AsText().trimmed();
    d.mainStatement.Close();
    if (existing.isEmpty())
        return false;
    for (const QString &column : columns) {
        if (!existing.contains(column.section(QLatin1Char(' '), 0, 0)))
            Run(d.mainSchemaChange, {QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, column)});
    }
    return true;
}

// Makes the indexes ("NAME ON TABLE (COLUMNS)") the catalogue does not list,
// looked up together: this runs at every attach.
void CreateMainIndexes(Datasets &d, const QStringList &definitions)
{
    QStringList names;
    for (const QString &definition : definitions)
        names << QuoteSql(definition.section(QLatin1Char(' '), 0, 0));
    QStringList existing;
    for (Finds(d.mainStatement, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$INDEX_NAME in (%1)")
                                    .arg(names.join(QLatin1Char(','))));
         !d.mainStatement.Eof(); d.mainStatement.Next())
        existing << d.mainStatement.FieldByName(QStringLiteral("RDB$INDEX_NAME")).AsText().trimmed();
    d.mainStatement.Close();
    for (const QString &definition : definitions) {
        if (!existing.contains(definition.section(QLatin1Char(' '), 0, 0)))
            Run(d.mainSchemaChange, {QStringLiteral("CREATE INDEX ") + definition});
    }
}

// Tickets and bill checks wait here, written in the transaction that relays
// their items, until their destination has taken them; the last one sent to
// each destination stays for a reprint. A table of this program's own: the
// back office's tables are left as they are. Columns added since its first
// release: whether an attempt may have put a copy out, and the primary a
// backup printer stands in for.
void CreatePrintQueue(Datasets &d)
{
    const QStringList laterColumns{QStringLiteral("COPIA_POSSIVEL VARCHAR(1)"), QStringLiteral("RESERVA VARCHAR(300)")};
    if (AddLaterColumns(d, QStringLiteral("FILA_IMPRESSAO"), laterColumns))
        return;
    Run(d.mainSchemaChange, {QStringLiteral("CREATE TABLE FILA_IMPRESSAO ("),
                             QStringLiteral("ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"),
                             QStringLiteral("ORIGEM VARCHAR(250) NOT NULL,"),
                             QStringLiteral("CRIADO TIMESTAMP DEFAULT CURRENT_TIMESTAMP,"),
                             QStringLiteral("TIPO VARCHAR(1),"),
                             QStringLiteral("SELETOR INTEGER,"),
                             QStringLiteral("DESTINO VARCHAR(250),"),
                             QStringLiteral("PORTA VARCHAR(300),"),
                             QStringLiteral("PEDIDO VARCHAR(20),"),
                             QStringLiteral("MESA VARCHAR(30),"),
                             QStringLiteral("FONTE VARCHAR(60),"),
                             QStringLiteral("TAMANHO INTEGER,"),
                             QStringLiteral("TEXTO BLOB SUB_TYPE TEXT,"),
                             QStringLiteral("ESTADO VARCHAR(10) NOT NULL,"),
                             QStringLiteral("TENTATIVAS INTEGER DEFAULT 0 NOT NULL,"),
                             QStringLiteral("IMPRESSORA VARCHAR(250),"),
                             QStringLiteral("TRABALHO INTEGER,"),
                             QStringLiteral("ERRO VARCHAR(1000),"),
                             laterColumns.join(QStringLiteral(",\n")),
                             QStringLiteral(")")});
}

// The kitchen display's cards, written in the transaction that relays their
// items; their states and times are rows too, so a restart or a reloaded
// screen loses nothing. SEQ is the display's change number, NULL until the
// display has announced the card. The kitchen's times stay as history for
// the reports: CRIADO relayed, MOSTRADO first sent to the screens, PRONTO
// every item done, BAIXADO bumped, ENTREGUE delivered at the pass; an item's
// PRONTO when it was marked done. Tables of this program's own.
void CreateKitchenCardTables(Datasets &d)
{
    const bool sequence = Finds(d.mainStatement,
                                QStringLiteral(
                                    "select * from RDB$GENERATORS where RDB$GENERATOR_NAME = 'MONITOR_CARTAO_ID'"));
    d.mainStatement.Close();
    if (!sequence)
        Run(d.mainSchemaChange, {QStringLiteral("CREATE SEQUENCE MONITOR_CARTAO_ID")});
    const QStringList cardTimes{QStringLiteral("MOSTRADO TIMESTAMP"), QStringLiteral("PRONTO TIMESTAMP"),
                                QStringLiteral("BAIXADO TIMESTAMP"), QStringLiteral("ENTREGUE TIMESTAMP")};
    if (!AddLaterColumns(d, QStringLiteral("MONITOR_CARTAO"), cardTimes)) {
        CreateMainTable(d, QStringLiteral("MONITOR_CARTAO"),
                        {QStringLiteral("CREATE TABLE MONITOR_CARTAO ("),
                         QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY,"), QStringLiteral("PEDIDO VARCHAR(20),"),
                         QStringLiteral("MESA VARCHAR(30),"), QStringLiteral("GARCOM VARCHAR(60),"),
                         QStringLiteral("ESTACAO INTEGER NOT NULL,"), QStringLiteral("CRIADO TIMESTAMP NOT NULL,"),
                         QStringLiteral("ESTADO VARCHAR(12) DEFAULT 'novo' NOT NULL,"),
                         QStringLiteral("ALTERADO TIMESTAMP,"), QStringLiteral("SEQ BIGINT,"),
                         cardTimes.join(QStringLiteral(",\n")), QStringLiteral(")")});
    }
    if (!AddLaterColumns(d, QStringLiteral("MONITOR_ITEM"), {QStringLiteral("PRONTO TIMESTAMP")})) {
        CreateMainTable(d, QStringLiteral("MONITOR_ITEM"),
                        {QStringLiteral("CREATE TABLE MONITOR_ITEM ("),
                         QStringLiteral("ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"),
                         QStringLiteral("CARTAO INTEGER NOT NULL,"), QStringLiteral("POSICAO INTEGER NOT NULL,"),
                         QStringLiteral("QUANT VARCHAR(20),"), QStringLiteral("PRODUTO VARCHAR(250),"),
                         QStringLiteral("COMPLEMENTOS VARCHAR(2000),"), QStringLiteral("NOTA VARCHAR(500),"),
                         QStringLiteral("ESTADO VARCHAR(12) DEFAULT 'novo' NOT NULL,"),
                         QStringLiteral("ALTERADO TIMESTAMP,"), QStringLiteral("PRONTO TIMESTAMP"),
                         QStringLiteral(")")});
    }
    // Months of history: a card's items, the screens' catch-up and the
    // reports' date ranges must not scan it all.
    CreateMainIndexes(d, {QStringLiteral("MONITOR_ITEM_CARTAO ON MONITOR_ITEM (CARTAO)"),
                          QStringLiteral("MONITOR_CARTAO_SEQ ON MONITOR_CARTAO (SEQ)"),
                          QStringLiteral("MONITOR_CARTAO_CRIADO ON MONITOR_CARTAO (CRIADO)"),
                          QStringLiteral("MONITOR_CARTAO_ESTADO ON MONITOR_CARTAO (ESTADO)")});
}

} // namespace vantro
