#pragma once
// Databases built from SQL scripts: the test fixtures, the demo installation
// and the waiter simulator create theirs this way.
#include <QString>
#include <QStringList>

namespace vantro {

// The statements of a script, split at semicolons outside quotes and comments,
// without their semicolons; comments and blank statements are dropped.
QStringList SplitSqlScript(const QString &script);

// Creates the database file (a server form "host:path" or a local path; the
// file must not exist yet) with dialect 3 and default character set NONE, then
// runs each statement of the script, committed one by one. A script may start
// with "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252;". Raises
// DatabaseError, or FileError when the script cannot be read.
void CreateDatabase(const QString &database, const QString &sqlScriptPath);

} // namespace vantro
