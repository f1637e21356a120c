#pragma once
// One transaction on one connection, spanning statements (they name it:
// db/spanning_transaction.h). A snapshot: each statement sees the database
// as it was when the transaction began (its own changes added), so reads of
// two tables agree, and a delete without a condition removes exactly the
// rows it could read. Rolled back when it ends without Commit. A row another
// transaction holds is waited for 10 s at most.
#include "db/spanning_transaction.h"

namespace vantro {

class SnapshotTransaction final : public SpanningTransaction {
public:
    enum class Access { Read, Write };
    // Connects when needed; throws DatabaseError when it cannot begin.
    SnapshotTransaction(Connection &connection, Access access);
    ~SnapshotTransaction();
    SnapshotTransaction(const SnapshotTransaction &) = delete;
    SnapshotTransaction &operator=(const SnapshotTransaction &) = delete;

    // Throws DatabaseError; the transaction has ended either way.
    void Commit();

    bool Spans(const Connection &connection) const override { return &connection == &connection_; }
    Firebird::ITransaction *Handle() const override;

private:
    void End() noexcept;

    Connection &connection_;
    Firebird::ITransaction *transaction_ = nullptr; // null once ended
};

} // namespace vantro
