#include "db/database_error.h"

namespace vantro {

DatabaseError::DatabaseError(const QString &message, int sqlCode, const QString &sqlState, const QString &statement)
    : std::runtime_error((statement.isEmpty() ? message : message + QStringLiteral("\n\n") + statement).toStdString()), message_(message), sqlCode_(sqlCode), sqlState_(sqlState), statement_(statement)
{
}

QString DatabaseError::Text() const
{
    return QString::fromStdString(what());
}

} // namespace vantro
