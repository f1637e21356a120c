#pragma once
// A transaction that spans statements on one or more connections: a
// statement runs in it when it names it (Query(connection, transaction,
// name)); while it is open, a statement on those connections that names no
// transaction is refused. db/two_phase_transaction.h spans two databases,
// db/snapshot_transaction.h reads one as of a moment.
namespace Firebird {
class ITransaction;
}

namespace vantro {

class Connection;

class SpanningTransaction {
public:
    // Whether a statement on the connection may run in it.
    virtual bool Spans(const Connection &connection) const = 0;
    // The open transaction, for db/*.cpp; raises DatabaseError once it ended.
    virtual Firebird::ITransaction *Handle() const = 0;

protected:
    SpanningTransaction() = default;
    ~SpanningTransaction() = default;
};

} // namespace vantro
