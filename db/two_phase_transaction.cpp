#include "db/two_phase_transaction.h"

#include "db/connection_impl.h"
#include "db/statement_watchdog.h"

namespace vantro {

namespace {

// The coordinator waits on both servers: each link's watchdog bounds it.
struct BothWatched {
    BothWatched(Connection &one, Connection &two) : first(one.Internals()), second(two.Internals()) {}
    WatchedCall first;
    WatchedCall second;
};

} // namespace

TwoPhaseTransaction::TwoPhaseTransaction(Connection &first, Connection &second, const TransactionOptions &options)
    : first_(first),
      second_(second)
{
    first_.Connect();
    second_.Connect();
    const std::vector<unsigned char> block = options.Block();
    Connection::Impl &one = first_.Internals();
    Connection::Impl &two = second_.Internals();
    fb::Guarded(QStringLiteral("iniciar a transação"), [&] {
        const BothWatched watched(first_, second_);
        fb::Status status;
        Firebird::IDtcStart *builder = fb::Master()->getDtc()->startBuilder(&status);
        builder->addWithTpb(&status, one.attachment, unsigned(block.size()), block.data());
        builder->addWithTpb(&status, two.attachment, unsigned(block.size()), block.data());
        transaction_ = builder->start(&status); // start disposed the builder
    });
    one.spanning = transaction_;
    two.spanning = transaction_;
    ++one.transactions;
    ++two.transactions;
}

TwoPhaseTransaction::~TwoPhaseTransaction()
{
    Rollback();
}

bool TwoPhaseTransaction::Spans(const Connection &connection) const
{
    return &connection == &first_ || &connection == &second_;
}

Firebird::ITransaction *TwoPhaseTransaction::Handle() const
{
    if (!transaction_)
        throw DatabaseError(QStringLiteral("a transação das duas bases já terminou"));
    return transaction_;
}

void TwoPhaseTransaction::Prepare(const QByteArray &description)
{
    preparing_ = true;
    try {
        fb::Guarded(QStringLiteral("preparar a transação"), [&] {
            const BothWatched watched(first_, second_);
            fb::Status status;
            transaction_->prepare(&status, unsigned(description.size()),
                                  reinterpret_cast<const unsigned char *>(description.constData()));
        });
    } catch (...) {
        GiveUp();
        throw;
    }
}

// Not watched: between the phases the watchdog neither asks the servers to
// fail the commit nor cuts a link; a slow or frozen server is waited for, and
// a commit that fails leaves its halves to recovery.
void TwoPhaseTransaction::Commit()
{
    try {
        fb::Guarded(QStringLiteral("confirmar a transação"), [&] {
            fb::Status status;
            transaction_->commit(&status);
        });
    } catch (...) {
        GiveUp();
        throw;
    }
    transaction_ = nullptr; // commit released the interface
    End();
}

void TwoPhaseTransaction::Rollback() noexcept
{
    if (!transaction_)
        return;
    Firebird::ITransaction *transaction = transaction_;
    const BothWatched watched(first_, second_);
    // A rollback after the first phase could undo one half while the other
    // stays in limbo, which recovery would then take for committed.
    if (preparing_ || !fb::Quietly([transaction](auto *status) { transaction->rollback(status); })) {
        GiveUp();
        return;
    }
    transaction_ = nullptr; // rollback released the interface
    End();
}

// The outcome is unknown or must not be decided here: cut both links and
// leave it to recovery after the next attach.
void TwoPhaseTransaction::GiveUp() noexcept
{
    first_.Internals().Sever();
    second_.Internals().Sever();
    transaction_->release();
    transaction_ = nullptr;
    End();
}

void TwoPhaseTransaction::End() noexcept
{
    first_.Internals().spanning = nullptr;
    second_.Internals().spanning = nullptr;
}

} // namespace vantro
