/*
 * Carries out Connection through its Impl: attaching, running statements and cancelling. Attach
 * picks the path (through this machine's Firebird server when one listens), builds the connection
 * parameters and keeps the attachment, also registering it as the cancel target. Each Select or
 * Execute goes Begin (connecting on first use, counting and logging), then InTransaction, which
 * runs it in the caller's transaction or in a fresh one committed at once and retried on
 * conflicts, then optionally through the statement cache. Cancel works on a separate reference
 * held under cancelMutex, so it never reads the attachment pointer that statements use.
 */
#include "db/connection_impl.h"
#include "db/database_log.h"

#include "config/text_codec.h"
#include "db/column_reader.h"
#include "db/server_probe.h"
#include "db/sql_text.h"
#include "db/statement_parameters.h"
#include "db/statement_watchdog.h"
#include "db/transaction_options.h"

#include <memory>

namespace vantro {

namespace {

// Used both when creating a database and for every statement prepared or executed.
const int kDialect = 3;

#ifdef isc_dpb_set_bind
const unsigned char kSetBind = isc_dpb_set_bind;
#else
const unsigned char kSetBind = 93; // its number from Firebird 4 on
#endif

// A statement's own transaction. A row that the web application is
// changing right now is waited for, a few seconds at most: failing at once
// would stop polling over a conflict that ends in milliseconds.
const std::vector<unsigned char> kAutocommitOptions =
    TransactionOptions().LockTimeout(std::chrono::seconds(10)).Block();

using fb::Handle;

struct Dispose {
    // Builders are freed with dispose, so unique_ptr must call that instead of delete.
    void operator()(Firebird::IXpbBuilder *builder) const { builder->dispose(); }
};

// One transaction per statement: committed explicitly, rolled back when an
// error leaves the scope first.
class Transaction {
public:
    explicit Transaction(Firebird::IAttachment *attachment)
    {
        fb::Status status;
        handle_ = attachment->startTransaction(&status, unsigned(kAutocommitOptions.size()), kAutocommitOptions.data());
    }
    ~Transaction()
    {
        // A successful rollback releases the interface; when rollback fails, the reference is
        // released here instead. After Commit the handle is null and nothing happens.
        if (handle_ && !fb::Quietly([this](auto *status) { handle_->rollback(status); }))
            handle_->release();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Firebird::ITransaction *get() const { return handle_; }
    void Commit()
    {
        fb::Status status;
        handle_->commit(&status);
        // Cleared only after commit returns, so if commit throws, the destructor still rolls back.
        handle_ = nullptr; // commit released the interface
    }

private:
    Firebird::ITransaction *handle_ = nullptr;
};

// Another client changed the row while this statement waited for it, and
// committed: the statement runs afresh and now finds the row free.
template <typename Run>
auto RetryingConflicts(Run run)
{
    // Attempts 1 and 2 are retried on that state alone; the third conflict, or any other error at
    // once, propagates. Each attempt calls run afresh, so a new transaction begins each time.
    for (int attempt = 1;; ++attempt) {
        try {
            return run();
        } catch (const DatabaseError &error) {
            if (attempt == 3 || error.SqlState() != QLatin1String("40001"))
                throw;
        }
    }
}

// Two engines on one file damage it: a plain path goes through this
// machine's server whenever one runs, and opens in-process only when none does.
QString AttachString(const QString &connection, const QString &database, int timeoutSeconds)
{
    // A remote or already qualified name is used as it stands.
    if (!IsLocalPath(database))
        return database;
    const LocalServer server = ProbeLocalServer(timeoutSeconds);
    if (server.listening) {
        qCInfo(databaseLog).noquote() << connection << "abre" << database << "pelo servidor Firebird desta máquina em"
                                      << server.address;
        // The server address and the path are joined with ':', the form the client reads as server
        // and file.
        return server.address + QLatin1Char(':') + database;
    }
    qCInfo(databaseLog).noquote() << connection << "abre" << database
                                  << "no próprio processo: nenhum servidor Firebird em" << server.address;
    return database;
}

} // namespace

// Case-insensitive; the first matching column wins, and -1 means none.
int ResultSet::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Connection::Impl::Attach(bool create)
{
    const QString target = AttachString(name, database, connectTimeoutSeconds);
    // Checked before any attempt is counted or made.
    ProbeServer(target, connectTimeoutSeconds);
    // Attempts count every try; attachments (below) count only successes.
    ++attachAttempts;
    fb::Guarded({}, [&] {
        fb::Status status;
        std::unique_ptr<Firebird::IXpbBuilder, Dispose> dpb(
            fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_lc_ctype, "NONE");
        dpb->insertTag(&status, isc_dpb_utf8_filename); // the path below is UTF-8 whatever the locale
        dpb->insertInt(&status, isc_dpb_connect_timeout, connectTimeoutSeconds);
        // A Firebird 4 server hands out CURRENT_TIMESTAMP with a time zone and
        // sums of NUMERIC(18) as INT128: have them sent as a Firebird 3 server
        // does, local times and 64-bit integers, which the column reader knows.
        // Sent by a client built with Firebird 3's headers too (a back office
        // may run 4); a Firebird 3 server passes over the item.
        dpb->insertString(&status, kSetBind, "time zone to legacy; int128 to legacy; decfloat to legacy");
        // The dialect is set only for a new database; an existing one keeps its own.
        if (create)
            dpb->insertInt(&status, isc_dpb_sql_dialect, kDialect);
        // UTF-8 to match the filename tag above.
        const QByteArray path = target.toUtf8();
        const unsigned length = dpb->getBufferLength(&status);
        const unsigned char *buffer = dpb->getBuffer(&status);
        attachment = create ? fb::Provider()->createDatabase(&status, path.constData(), length, buffer)
                            : fb::Provider()->attachDatabase(&status, path.constData(), length, buffer);
    });
    ++attachments;
    // Registered only once the attachment exists, so Cancel never sees a half-made one.
    SetCancelTarget(attachment);
}

void Connection::Impl::Connect()
{
    // Does nothing when already attached, so every statement can call it.
    if (!attachment)
        Attach(false);
}

void Connection::Impl::Create()
{
    // Any current attachment goes first, so the new database replaces it.
    Detach();
    Attach(true);
}

void Connection::Impl::Detach() noexcept
{
    // Cached statements belong to the attachment and are cleared before it ends.
    statementCache.Clear();
    // On a failed detach the reference is still released, so the pointer can be cleared either
    // way.
    if (attachment && !fb::Quietly([this](auto *status) { attachment->detach(status); }))
        attachment->release();
    attachment = nullptr;
    SetCancelTarget(nullptr);
}

// Cuts the link without a detach round trip: aborts whatever runs, drops the reference, and also
// forgets the spanning transaction, which Detach leaves alone.
void Connection::Impl::Sever() noexcept
{
    if (!attachment)
        return;
    fb::Quietly([this](auto *status) { attachment->cancelOperation(status, fb_cancel_abort); });
    statementCache.Clear(); // the link is cut: nothing waits on the server
    SetCancelTarget(nullptr);
    attachment->release();
    attachment = nullptr;
    spanning = nullptr;
}

void Connection::Impl::Cancel(CancelKind kind) noexcept
{
    // Connection::Cancel always asks for Abort; Raise is for other callers of Impl.
    const int option = kind == CancelKind::Raise ? fb_cancel_raise : fb_cancel_abort;
    // Holding the mutex keeps SetCancelTarget from releasing the target between the check and the
    // call.
    std::lock_guard lock(cancelMutex);
    if (cancelTarget)
        fb::Quietly([this, option](auto *status) { cancelTarget->cancelOperation(status, option); });
}

void Connection::Impl::SetCancelTarget(Firebird::IAttachment *target) noexcept
{
    // The extra reference lets the cancel target outlive a release of the attachment made
    // elsewhere.
    if (target)
        target->addRef();
    std::lock_guard lock(cancelMutex);
    if (cancelTarget)
        cancelTarget->release();
    cancelTarget = target;
}

// A statement on a connection that was never made connects it first.
void Connection::Impl::Begin(const QString &sql, const QVariantList &values)
{
    Connect();
    ++statements;
    // Only the first 90 characters are logged, with runs of whitespace squeezed.
    qCDebug(databaseLog).noquote() << name << sql.left(90).simplified();
    if (observer)
        observer(InlineValues(sql, values));
}

// Runs the statement's calls in the transaction named (kept or undone with
// it), else in a transaction of its own committed at once.
template <typename Run>
auto Connection::Impl::InTransaction(const QString &sql, const QVariantList &values, Firebird::ITransaction *within,
                                     Run run)
{
    // While a spanning transaction is open, a statement that names none is refused instead of
    // quietly running in a transaction of its own.
    if (!within && spanning)
        throw DatabaseError(QStringLiteral("instrução fora da transação aberta em %1: diga em qual transação ela roda")
                                .arg(name),
                            0, {}, sql);
    Begin(sql, values);
    if (within) {
        // In the caller's transaction the statement runs once: no retry, no commit.
        return fb::Guarded(sql, [&] {
            const WatchedCall watched(*this);
            return run(within);
        });
    }
    return RetryingConflicts([&] {
        return fb::Guarded(sql, [&] {
            const WatchedCall watched(*this);
            // Counted on every attempt, retries included.
            ++transactions;
            Transaction transaction(attachment);
            auto result = run(transaction.get());
            // Reached only when run returned; an exception leaves the Transaction destructor to
            // roll back.
            transaction.Commit();
            return result;
        });
    });
}

template <typename Run>
auto Connection::Impl::WithKept(Firebird::ITransaction *transaction, const QByteArray &text, Run run)
{
    // The cached statement is prepared from the encoded text and reused while that text stays
    // cached.
    Firebird::IStatement *statement = statementCache.Get(attachment, transaction, text, kDialect);
    try {
        return run(statement);
    } catch (...) {
        // Any failure drops the cached statement, so the next call prepares it anew.
        statementCache.Forget(text);
        throw;
    }
}

ResultSet Connection::Impl::Select(const QString &sql, const QVariantList &values, Preparation preparation,
                                   Firebird::ITransaction *within)
{
    return InTransaction(sql, values, within, [&](Firebird::ITransaction *transaction) {
        fb::Status status;
        // Characters outside Windows-1252 become '?' in the text sent.
        const QByteArray text = EncodeAnsi(sql);
        StatementParameters input(values, attachment, transaction);
        const auto read = [&](Firebird::IResultSet *opened) {
            Handle<Firebird::IResultSet> cursor(opened);
            Handle<Firebird::IMessageMetadata> metadata(cursor->getMetadata(&status));
            ColumnReader reader(metadata.get(), attachment, transaction);
            ResultSet result;
            result.names = reader.Names();
            // One buffer, sized by the output metadata, is reused for every fetched row.
            std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
            // Fetching stops at the first result other than RESULT_OK, the end of the rows.
            while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK)
                result.rows.push_back(reader.Row(buffer.data()));
            cursor->close(&status);
            cursor.release(); // close released the interface
            return result;
        };
        if (preparation == Preparation::Kept) {
            return WithKept(transaction, text, [&](Firebird::IStatement *statement) {
                return read(statement->openCursor(&status, transaction, input.Metadata(), input.Buffer(), nullptr, 0));
            });
        }
        // Counted here only for one-off statements; the cache counts its own, and PrepareCount
        // adds both.
        ++prepares;
        return read(attachment->openCursor(&status, transaction, text.size(), text.constData(), kDialect,
                                           input.Metadata(), input.Buffer(), nullptr, nullptr, 0));
    });
}

unsigned Connection::Impl::Execute(const QString &sql, bool countRows, const QVariantList &values,
                                   Preparation preparation, Firebird::ITransaction *within)
{
    return InTransaction(sql, values, within, [&](Firebird::ITransaction *transaction) {
        fb::Status status;
        const QByteArray text = EncodeAnsi(sql);
        StatementParameters input(values, attachment, transaction);
        const auto run = [&](Firebird::IStatement *statement) {
            statement->execute(&status, transaction, input.Metadata(), input.Buffer(), nullptr, nullptr);
            return countRows ? unsigned(statement->getAffectedRecords(&status)) : 0u;
        };
        if (preparation == Preparation::Kept)
            return WithKept(transaction, text, run);
        ++prepares;
        // Without a row count the statement is executed straight from its text.
        if (!countRows) {
            attachment->execute(&status, transaction, text.size(), text.constData(), kDialect, input.Metadata(),
                                input.Buffer(), nullptr, nullptr);
            return 0u;
        }
        // A row count needs a prepared statement to ask, so one is prepared and released when the
        // Handle goes.
        Handle<Firebird::IStatement> statement(
            attachment->prepare(&status, transaction, text.size(), text.constData(), kDialect, 0));
        return run(statement.get());
    });
}

Connection::Connection(QString name) : impl_(std::make_unique<Impl>())
{
    impl_->name = std::move(name);
}

Connection::~Connection() = default;
Connection::Connection(Connection &&) noexcept = default;
Connection &Connection::operator=(Connection &&) noexcept = default;

const QString &Connection::Name() const
{
    return impl_->name;
}
void Connection::SetDatabase(const QString &database)
{
    impl_->database = database;
}
const QString &Connection::Database() const
{
    return impl_->database;
}

void Connection::SetLogin(const QString &user, const QString &password)
{
    impl_->user = user;
    impl_->password = password;
}

// Copies where and how to connect, not the attachment, the counters or the observer.
void Connection::AttachLike(const Connection &other)
{
    impl_->database = other.impl_->database;
    impl_->user = other.impl_->user;
    impl_->password = other.impl_->password;
    impl_->connectTimeoutSeconds = other.impl_->connectTimeoutSeconds;
}

void Connection::Connect()
{
    impl_->Connect();
}
bool Connection::Connected() const
{
    return impl_->attachment != nullptr;
}
void Connection::SetConnectTimeout(int seconds)
{
    impl_->connectTimeoutSeconds = seconds;
}

bool Connection::Alive() const
{
    Firebird::IAttachment *attachment = impl_->attachment;
    const WatchedCall watched(*impl_);
    // With no attachment the answer is false without a call; a failed ping also gives false.
    return attachment && fb::Quietly([attachment](auto *status) { attachment->ping(status); });
}

void Connection::Cancel()
{
    impl_->Cancel(Impl::CancelKind::Abort);
}

void Connection::Reconnect()
{
    // Detach clears the statement cache, so every kept statement is prepared again after this.
    impl_->Detach();
    impl_->Connect();
}
long long Connection::StatementCount() const
{
    return impl_->statements;
}
long long Connection::PrepareCount() const
{
    // One-off prepares plus those the cache made.
    return impl_->prepares + impl_->statementCache.Prepares();
}
long long Connection::TransactionCount() const
{
    return impl_->transactions;
}
long long Connection::AttachAttempts() const
{
    return impl_->attachAttempts;
}
long long Connection::CancelCount() const
{
    return impl_->cancels;
}
void Connection::SetStatementObserver(StatementObserver observer)
{
    impl_->observer = std::move(observer);
}
Connection::Impl &Connection::Internals() const
{
    return *impl_;
}

} // namespace vantro
