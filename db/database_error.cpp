/*
 * Keeps a failed operation's message, SQL code, SQLSTATE and statement, and sorts the error by its
 * SQLSTATE class.
 */
#include "db/database_error.h"

namespace vantro {

DatabaseError::DatabaseError(const QString &message, int sqlCode, const QString &sqlState, const QString &statement)
    : std::runtime_error((statement.isEmpty() ? message : message + QStringLiteral("\n\n") + statement).toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      sqlState_(sqlState),
      statement_(statement)
{
}

bool DatabaseError::IsDataError() const
{
    // Only the leading two characters count: any 22xxx or 23xxx state matches, and an empty state
    // never does.
    return sqlState_.startsWith(QLatin1String("22")) || sqlState_.startsWith(QLatin1String("23"));
}

bool DatabaseError::IsConflict() const
{
    return sqlState_ == QLatin1String("40001");
}

QString DatabaseError::Text() const
{
    return QString::fromStdString(what());
}

} // namespace vantro
