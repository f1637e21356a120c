/*
 * Brings the handheld database's settings tables and columns up to what the program needs, then
 * copies one option bit into CONFIG and makes the program's own objects. Table creation runs
 * inside Tolerated, so a failed look-up or CREATE is skipped without a word. The column steps and
 * the option copy are not wrapped, so their first error ends the upgrade before the own objects
 * are made.
 */
#include "upgrade/schema_upgrade.h"

#include "config/fixed_choices.h"
#include "config/numbers.h"
#include "db/schema_steps.h"
#include "db/sql_text.h"
#include "upgrade/own_objects.h"
#include "upgrade/relay_tables.h"

namespace vantro {

namespace {

// The settings tables may already exist under another definition, or the
// user may lack rights: such failures are left to the steps that follow.
template <typename Step>
void Tolerated(Step &&step)
{
    // Any std::exception from the step is dropped, so the next step runs regardless.
    try {
        step();
    } catch (const std::exception &) {
    }
}

void CreateTable(Datasets &d, const QString &table, const QStringList &definition)
{
    Tolerated([&] {
        // Looked up first, so an existing table is left as it is, whatever its columns.
        if (!Finds(d.handheldLookup, TableLookup(table)))
            RunLines(d.handheldStatement, definition);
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
        // An existing GERAID is not seeded again, so the rows it holds are kept.
        if (Finds(d.handheldLookup, TableLookup(QStringLiteral("GERAID"))))
            return;
        RunLines(d.handheldStatement, {QStringLiteral("CREATE TABLE GERAID ("), QStringLiteral("ID  INTEGER NOT NULL"),
                                       QStringLiteral(")")});
        // The starting row, ID 0, is inserted only together with a new table. If this insert
        // fails, the table stays without it, and later start-ups do not retry because the look-up
        // then finds the table.
        RunLines(d.handheldStatement, {QStringLiteral("insert into GERAID (ID) values ('0') ")});
    });

    if (!Finds(d.handheldLookup, ColumnLookup(QStringLiteral("FECHAR"), QStringLiteral("ABRIR"))))
        RunLines(d.handheldStatement, {QStringLiteral("ALTER TABLE FECHAR  ADD ABRIR VARCHAR(1);")});
    AddSlotColumn(d);
    if (!Finds(d.handheldLookup, ColumnLookup(QStringLiteral("CONFIG"), QStringLiteral("MAIOR"))))
        RunLines(d.handheldStatement, {QStringLiteral("ALTER TABLE CONFIG  ADD MAIOR VARCHAR(1);")});
    // There is no WHERE clause: every CONFIG row gets the flag on each start-up, and an empty
    // CONFIG gets none.
    RunLines(d.handheldStatement, {QStringLiteral("UPDATE CONFIG SET MAIOR = ") + QuoteSql(OptionFlag64(scc4))});
    // Closes the main statement that AddSlotColumn left open. EnsureOwnObjects then repeats
    // AddSlotColumn, which finds the column already there.
    d.mainStatement.Close();
    // The list of failures it returns is not used here; those failures reach only the log.
    EnsureOwnObjects(d);
}

} // namespace vantro
