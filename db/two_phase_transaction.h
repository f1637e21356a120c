#pragma once
// One transaction over two databases, committed in two phases by the client
// library's distributed-transaction coordinator. While it is open, every
// statement on either connection joins it. Either both databases keep what
// was done or neither does: once the first phase has begun, any failure
// leaves the outcome to RecoverLimboTransactions, which sees both databases.
#include <QByteArray>

namespace Firebird {
class ITransaction;
}

namespace vantro {

class Connection;

class TwoPhaseTransaction {
public:
    // Connects both when needed. A row another transaction holds is waited
    // for lockTimeoutSeconds at most, then the statement fails as a conflict.
    TwoPhaseTransaction(Connection &first, Connection &second, int lockTimeoutSeconds);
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

private:
    void GiveUp() noexcept;
    void End() noexcept;

    Connection &first_;
    Connection &second_;
    Firebird::ITransaction *transaction_ = nullptr; // null once ended
    bool preparing_ = false;
};

} // namespace vantro
