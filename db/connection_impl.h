#pragma once
// Private to db/*.cpp: the attachment behind a Connection and the two ways a
// statement runs on it (rows read at once, or none), each either in the
// transaction its caller names or in a transaction of its own.
#include "db/connection.h"
#include "db/firebird_client.h"
#include "db/statement_cache.h"

#include <QStringList>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <vector>

namespace vantro {

class StatementWatchdog;

// The rows of one SELECT, read at once.
struct ResultSet {
    QStringList names; // column names as the server reports them
    std::vector<std::vector<QVariant>> rows;
    // Case-insensitive; -1 when there is no such column.
    int ColumnIndex(const QString &name) const;
};

// The transaction a statement names when it runs in one of its own,
// committed when it ends.
inline constexpr Firebird::ITransaction *kAutocommit = nullptr;

// How a statement's text is prepared: afresh for this run, or once per
// attachment and kept (the program's fixed texts, values bound to ? marks).
enum class Preparation { EachRun, Kept };

struct Connection::Impl {
    QString name;
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("qelvorint");
    Firebird::IAttachment *attachment = nullptr;
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    // Set while a transaction spanning statements is open on this
    // attachment: a statement must name it (a transaction of its own would
    // wait on the rows that one holds).
    Firebird::ITransaction *spanning = nullptr;
    long long statements = 0;
    long long transactions = 0;
    long long prepares = 0; // of statements not kept; the cache counts its own
    StatementObserver observer;
    long long attachments = 0;          // made so far: state kept per attachment tells a new one
    long long attachAttempts = 0;       // that reached a server, made or failed
    std::atomic<long long> cancels = 0; // calls the watchdog cancelled
    StatementWatchdog *watchdog = nullptr;
    StatementCache statementCache; // of the current attachment

    ~Impl() { Detach(); }
    void Connect();
    // Creates the database file instead of opening it; the attachment stays.
    void Create();
    void Detach() noexcept;
    // Cuts the link at once without asking the server: it rolls back what
    // was not prepared and keeps prepared transactions in limbo.
    void Sever() noexcept;
    // Ends the call under way on the attachment; from any thread. Raise asks
    // the server to fail it and keeps the attachment; Abort cuts the link.
    enum class CancelKind { Raise, Abort };
    void Cancel(CancelKind kind) noexcept;

    // The values go to the statement's ? marks in order: QString as text,
    // integers, QByteArray as binary, QDateTime as a timestamp, an invalid
    // QVariant as NULL. `within` is the transaction the statement runs in;
    // null: a transaction of its own, committed when it ends (autocommit).
    ResultSet Select(const QString &sql, const QVariantList &values, Preparation preparation,
                     Firebird::ITransaction *within);
    // Runs a statement without rows. With countRows, returns the number of
    // rows it changed (one more round trip), otherwise 0.
    unsigned Execute(const QString &sql, bool countRows, const QVariantList &values, Preparation preparation,
                     Firebird::ITransaction *within);

private:
    void Attach(bool create);
    void SetCancelTarget(Firebird::IAttachment *target) noexcept;
    void Begin(const QString &sql, const QVariantList &values);
    template <typename Run>
    auto InTransaction(const QString &sql, const QVariantList &values, Firebird::ITransaction *within, Run run);
    // Runs the text's kept statement, prepared in the transaction if need
    // be; a failed run forgets it.
    template <typename Run>
    auto WithKept(Firebird::ITransaction *transaction, const QByteArray &text, Run run);

    // Cancel's own reference to the attachment, so that another thread never
    // reaches one that is being released.
    std::mutex cancelMutex;
    Firebird::IAttachment *cancelTarget = nullptr;
};

} // namespace vantro
