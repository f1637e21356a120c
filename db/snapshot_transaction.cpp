/*
 * Begins a snapshot transaction, read-only when asked, on the connection's attachment and installs
 * it as the connection's spanning transaction. Commit, or the destructor without a commit, ends
 * it. End clears both the stored handle and the connection's spanning pointer, so Handle throws
 * afterwards.
 */
#include "db/snapshot_transaction.h"

#include "db/connection_impl.h"
#include "db/transaction_options.h"

namespace vantro {

SnapshotTransaction::SnapshotTransaction(Connection &connection, Access access) : connection_(connection)
{
    connection_.Connect();
    Connection::Impl &impl = connection_.Internals();
    TransactionOptions options;
    options.Snapshot();
    if (access == Access::Read)
        options.ReadOnly();
    const std::vector<unsigned char> block = options.Block();
    transaction_ = fb::Guarded(QStringLiteral("iniciar a transação"), [&] {
        fb::Status status;
        return impl.attachment->startTransaction(&status, unsigned(block.size()), block.data());
    });
    // While spanning is set, the connection's statements run in this transaction.
    impl.spanning = transaction_;
    ++impl.transactions;
}

SnapshotTransaction::~SnapshotTransaction()
{
    if (!transaction_)
        return;
    Firebird::ITransaction *transaction = transaction_;
    // A rollback that fails leaves the interface unreleased, so it is released here; a successful
    // rollback has released it already.
    if (!fb::Quietly([transaction](auto *status) { transaction->rollback(status); }))
        transaction->release();
    End();
}

Firebird::ITransaction *SnapshotTransaction::Handle() const
{
    if (!transaction_)
        throw DatabaseError(QStringLiteral("a transação já terminou"));
    return transaction_;
}

void SnapshotTransaction::Commit()
{
    Firebird::ITransaction *transaction = Handle();
    try {
        fb::Guarded(QStringLiteral("confirmar a transação"), [transaction] {
            fb::Status status;
            transaction->commit(&status);
        });
    } catch (...) {
        if (!fb::Quietly([transaction](auto *status) { transaction->rollback(status); }))
            transaction->release();
        End();
        throw;
    }
    End(); // commit released the interface
}

void SnapshotTransaction::End() noexcept
{
    transaction_ = nullptr;
    connection_.Internals().spanning = nullptr;
}

} // namespace vantro
