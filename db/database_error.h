#pragma once
#include <QString>
#include <stdexcept>

namespace vantro {

// A failed database operation: the server's or client's message as Firebird's
// own tools print it, its SQL code and SQLSTATE, and the statement that failed.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString &message, int sqlCode = 0, const QString &sqlState = {}, const QString &statement = {});

    const QString &Message() const { return message_; }
    int SqlCode() const { return sqlCode_; }
    const QString &SqlState() const { return sqlState_; }
    const QString &Statement() const { return statement_; }
    // The values themselves cannot be stored or converted (SQLSTATE classes
    // 22 and 23): the same statement fails the same way every time.
    bool IsDataError() const;
    // Another transaction holds or has just changed the row (SQLSTATE 40001).
    bool IsConflict() const;
    // What an error box shows (also what()): the message, then the statement when there is one.
    QString Text() const;

private:
    QString message_;
    int sqlCode_;
    QString sqlState_;
    QString statement_;
};

// Nothing reached a database server: its address refused the connection or
// did not answer at all. Trying again costs the server nothing.
class ServerUnreachable final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace vantro
