/*
 * Builds catalog lookups and DDL that bring the main database up to the program's schema: tables
 * are made when missing, later columns added, indexes created by name, and check constraints
 * replaced when their stored text differs. Each lookup runs on d.mainStatement and is closed
 * before any change, which runs on d.mainSchemaChange. Table, column, index and constraint names
 * reach the lookups as SQL literals made by QuoteSql, not as bound values.
 */
#include "db/schema_steps.h"

#include "db/sql_text.h"

#include <QHash>

namespace vantro {

QString TableLookup(const QString &table)
{
    return QStringLiteral("select * from rdb$relation_fields  where RDB$RELATION_FIELDS.rdb$relation_name = ")
           + QuoteSql(table);
}

QString ColumnLookup(const QString &table, const QString &column)
{
    return TableLookup(table) + QStringLiteral(" AND  RDB$RELATION_FIELDS.RDB$FIELD_NAME = ") + QuoteSql(column);
}

// Leaves lookup open so the caller can walk the rows; the caller must close it.
bool Finds(Query &lookup, const QString &sql)
{
    lookup.SetSql(sql);
    lookup.Open();
    return !lookup.Eof();
}

void RunLines(Query &query, const QStringList &lines)
{
    query.Clear();
    for (const QString &line : lines)
        query.Add(line);
    query.Execute();
}

void CreateMainTable(Datasets &d, const QString &table, const QStringList &definition)
{
    // The lookup is closed before the CREATE runs on the other statement.
    const bool exists = Finds(d.mainStatement, TableLookup(table));
    d.mainStatement.Close();
    if (!exists)
        RunLines(d.mainSchemaChange, definition);
}

bool AddLaterColumns(Datasets &d, const QString &table, const QStringList &columns)
{
    QStringList existing;
    // Finds is called only to open the lookup; the loop then gathers every column name, trimmed
    // before it is compared with the names given.
    for (Finds(d.mainStatement, TableLookup(table)); !d.mainStatement.Eof(); d.mainStatement.Next())
        existing << d.mainStatement.FieldByName(QStringLiteral("RDB$FIELD_NAME")).AsText().trimmed();
    d.mainStatement.Close();
    // A table with no columns counts as missing, and false is returned without adding any.
    if (existing.isEmpty())
        return false;
    for (const QString &column : columns) {
        // Each definition begins with its column name, so "OBS VARCHAR(80)" checks OBS; contains
        // is case-sensitive, so names must be written as the catalog holds them.
        if (!existing.contains(column.section(QLatin1Char(' '), 0, 0)))
            RunLines(d.mainSchemaChange, {QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, column)});
    }
    return true;
}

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
        // Only the indexes the lookup did not find are created, each by prefixing the definition
        // with CREATE INDEX.
        if (!existing.contains(definition.section(QLatin1Char(' '), 0, 0)))
            RunLines(d.mainSchemaChange, {QStringLiteral("CREATE INDEX ") + definition});
    }
}

QString OneOf(const QString &column, const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted << QuoteSql(text);
    // Each text is quoted by QuoteSql and the quoted texts are joined by a comma and a blank
    // inside the parentheses.
    return QStringLiteral("%1 in (%2)").arg(column, quoted.join(QStringLiteral(", ")));
}

void EnsureMainChecks(Datasets &d, const std::vector<CheckConstraint> &checks)
{
    QStringList names;
    for (const CheckConstraint &check : checks)
        names << QuoteSql(check.name);
    // Each check is kept as two triggers (insert, update) with the same text.
    QHash<QString, QString> existing;
    // The two triggers of a check give the same name and text, so the second insert only
    // overwrites the first.
    for (Finds(d.mainStatement, QStringLiteral("select c.RDB$CONSTRAINT_NAME, t.RDB$TRIGGER_SOURCE "
                                               "from RDB$CHECK_CONSTRAINTS c join RDB$TRIGGERS t on "
                                               "t.RDB$TRIGGER_NAME = c.RDB$TRIGGER_NAME "
                                               "where c.RDB$CONSTRAINT_NAME in (%1)")
                                    .arg(names.join(QLatin1Char(','))));
         !d.mainStatement.Eof(); d.mainStatement.Next())
        existing.insert(d.mainStatement.FieldByName(QStringLiteral("RDB$CONSTRAINT_NAME")).AsText().trimmed(),
                        d.mainStatement.FieldByName(QStringLiteral("RDB$TRIGGER_SOURCE")).AsText().simplified());
    d.mainStatement.Close();
    for (const CheckConstraint &check : checks) {
        const QString source = QStringLiteral("check (%1)").arg(check.condition);
        const auto found = existing.constFind(check.name);
        // Case is ignored, so stored "CHECK (QTD > 0)" matches the condition "qtd > 0" and nothing
        // runs.
        if (found != existing.constEnd() && found->compare(source, Qt::CaseInsensitive) == 0)
            continue;
        // A check with the same name but different text is dropped before the new one is added
        // under that name.
        if (found != existing.constEnd())
            RunLines(d.mainSchemaChange,
                     {QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(check.table, check.name)});
        // Reached for a missing check or one just dropped.
        RunLines(d.mainSchemaChange,
                 {QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(check.table, check.name, source)});
    }
}

} // namespace vantro
