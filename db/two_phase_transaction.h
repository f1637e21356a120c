#pragma once
// One transaction over two databases, committed in two phases by the client
// library's distributed-transaction coordinator. A statement runs in it when
// it names it (Query(connection, transaction, name)); while it is open, a
// statement on either connection that names no transaction is refused, so
// none can wait on the rows this one holds. Either both databases keep what
// was done or neither does: once the first phase has begun, any failure
// leaves the outcome to RecoverLimboTransactions, which sees both databases.
#include "db/transaction_options.h"

#include <QByteArray>

namespace Firebird {
class ITransaction;
}

namespace vantro {

class Connection;

class TwoPhaseTransaction {
public:
    // Connects both when needed and starts the transaction on both.
    TwoPhaseTransaction(Connection &first, Connection &second, const TransactionOptions &options);
    ~TwoPhaseTransaction(); // rolls back what was neither committed nor rolled back
    TwoPhaseTransaction(const TwoPhaseTransaction &) = delete;
    TwoPhaseTransaction &operator=(const TwoPhaseTransaction &) = delete;

    // First phase: the first database, then the second, promise to commit
    // and keep the description with the transaction, so recovery can tell
    // whose it is and pair the halves.
    void Prepare(const QByteArray &description);
    // Second phase: the first database commits, then the second.
    void Commit();
    // Before Prepare: both roll back. After it: both links are cut, which
    // keeps whatever was prepared in limbo for recovery.
    void Rollback() noexcept;

    // Whether the connection is one of the two.
    bool Spans(const Connection &connection) const;
    // The open transaction, for db/*.cpp; raises DatabaseError once it ended.
    Firebird::ITransaction *Handle() const;

private:
    void GiveUp() noexcept;
    void End() noexcept;

    Connection &first_;
    Connection &second_;
    Firebird::ITransaction *transaction_ = nullptr; // null once ended
    bool preparing_ = false;
};

} // namespace vantro
