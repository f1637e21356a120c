#pragma once
// One Firebird attachment: user SYSDBA, no client character set (lc_ctype
// NONE, text travels as Windows-1252). Its statements (db/query.h) name
// their transaction: one of their own, or a two-phase one spanning this
// and another attachment. Move-only; the destructor detaches and never
// throws.
#include <QString>
#include <functional>
#include <memory>

namespace vantro {

// An attach to a server that does not answer gives up after this long
// instead of the client library's default of minutes; so does an address
// that never answers the connection (a dead host).
constexpr int kDefaultConnectTimeoutSeconds = 5;

class Connection {
public:
    explicit Connection(QString name = {});
    ~Connection();
    Connection(Connection &&) noexcept;
    Connection &operator=(Connection &&) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &Name() const; // "Logon", "LogonP"
    // Used at the next Connect: "host:path" for the server; a plain path goes
    // through this machine's server, or in-process when none runs.
    void SetDatabase(const QString &database);
    const QString &Database() const;
    // "SYSDBA" / "qelvorint" unless set otherwise; used at the next Connect.
    void SetLogin(const QString &user, const QString &password);
    // The database, login and connect time-out of another connection: a
    // second attachment to the same database, for another thread.
    void AttachLike(const Connection &other);
    // Nothing happens when already connected; raises DatabaseError on failure,
    // ServerUnreachable when nothing answered at the server's address.
    // A statement run on a connection never made connects it first.
    void Connect();
    bool Connected() const;
    void SetConnectTimeout(int seconds);
    // True when the attachment exists and the server answers a ping.
    bool Alive() const;
    // Drops the attachment (a dead one without waiting for the server) and
    // attaches afresh to the same database.
    void Reconnect();
    // Aborts the call under way from another thread (a statement waiting on
    // a frozen server): it fails with DatabaseError, and the attachment is
    // lost until Reconnect. Nothing happens when not connected.
    void Cancel();

    // Statements prepared and run on this connection since it was made
    // (benchmarks count them).
    long long StatementCount() const;
    // Statements prepared on the server: each run of a statement, but a kept
    // one once per attachment (db/query.h, KeepPrepared).
    long long PrepareCount() const;
    // Transactions started on this connection (a two-phase one counts on both).
    long long TransactionCount() const;
    // Attaches tried where a server answered the connection, made or failed.
    long long AttachAttempts() const;
    // Calls its watchdog cancelled because the server kept them waiting.
    long long CancelCount() const;
    // Called with the text of every statement before it runs (tests record them).
    using StatementObserver = std::function<void(const QString &sql)>;
    void SetStatementObserver(StatementObserver observer);

    struct Impl;
    Impl &Internals() const;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vantro
