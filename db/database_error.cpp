#include "db/database_error.h"

namespace vantro {

DatabaseError::DatabaseError(const QString &message, int sqlCode, const QString &sqlState, const QString &statement)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode), sqlState_(sqlState), statement_(statement)
{
}

QString DatabaseError::Text() const
{
    if (statement_.isEmpty())
        return message_;
    return message_ + QStringLiteral("\n\n") + statement_;
}

} // namespace vantro
