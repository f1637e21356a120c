#include "db/snapshot_transaction.h"

#include "db/connection_impl.h"

#include <vector>

namespace vantro {

namespace {

std::vector<unsigned char> Options(SnapshotTransaction::Access access)
{
    return {isc_tpb_version3,
            isc_tpb_concurrency,
            static_cast<unsigned char>(access == SnapshotTransaction::Access::Write ? isc_tpb_write : isc_tpb_read),
            isc_tpb_wait,
            isc_tpb_lock_timeout,
            4,
            10,
            0,
            0,
            0};
}

} // namespace

SnapshotTransaction::SnapshotTransaction(Connection &connection, Access access) : connection_(connection)
{
    connection_.Connect();
    Connection::Impl &impl = connection_.Internals();
    const std::vector<unsigned char> options = Options(access);
    transaction_ = fb::Guarded(QStringLiteral("iniciar a transação"), [&] {
        fb::Status status;
        return impl.attachment->startTransaction(&status, unsigned(options.size()), options.data());
    });
    impl.sharedTransaction = transaction_;
    ++impl.transactions;
}

SnapshotTransaction::~SnapshotTransaction()
{
    if (!transaction_)
        return;
    Firebird::ITransaction *transaction = transaction_;
    if (!fb::Quietly([transaction](auto *status) { transaction->rollback(status); }))
        transaction->release();
    End();
}

void SnapshotTransaction::Commit()
{
    Firebird::ITransaction *transaction = transaction_;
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
    connection_.Internals().sharedTransaction = nullptr;
}

} // namespace vantro
