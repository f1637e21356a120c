#pragma once
// The steps a schema upgrade is made of: catalogue look-ups, and making a
// table, its later columns and its indexes where the catalogue lacks them,
// nothing existing changed.
#include "db/datasets.h"

#include <QStringList>

#include <vector>

namespace vantro {

// The catalogue's rows of the table, or of one of its columns.
QString TableLookup(const QString &table);
QString ColumnLookup(const QString &table, const QString &column);

// True when the look-up finds at least one catalogue row; the query stays open.
bool Finds(Query &lookup, const QString &sql);

// Runs the lines as one statement.
void RunLines(Query &query, const QStringList &lines);

// On the main database; each throws when it cannot.
// Runs the definition unless the catalogue already lists the table.
void CreateMainTable(Datasets &datasets, const QString &table, const QStringList &definition);
// Adds to an existing table the columns ("NAME TYPE") it lacks, its rows kept
// (NULL there); false when the table does not exist yet.
bool AddLaterColumns(Datasets &datasets, const QString &table, const QStringList &columns);
// Makes the indexes ("NAME ON TABLE (COLUMNS)") the catalogue does not list,
// looked up together: this runs at every attach.
void CreateMainIndexes(Datasets &datasets, const QStringList &definitions);

// "COLUMN in ('a', 'b')": the condition that a column holds one of the texts.
QString OneOf(const QString &column, const QStringList &texts);
struct CheckConstraint {
    QString table;
    QString name;
    QString condition;
};
// Makes the CHECK constraints the catalogue does not list, and
// makes afresh one whose condition reads otherwise (a state added since);
// looked up together. The server checks the rows written afterwards only:
// those already there stay as they are.
void EnsureMainChecks(Datasets &datasets, const std::vector<CheckConstraint> &checks);

} // namespace vantro
