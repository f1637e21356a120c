#pragma once
// Resolving the limbo transactions a crash between the two commit phases
// leaves behind (their rows stay locked until then). TwoPhaseTransaction
// prepares and commits the first database before the second, and once both
// are prepared the transaction's outcome is decided: it commits (the relay
// sends a group's tickets before the second phase). So:
// - in limbo on both: both promised; commit the first, then the second;
// - in limbo on the first only: the second was rolled back or never
//   prepared; roll the first back;
// - in limbo on the second only: the first committed; commit the second.
#include <QByteArray>
#include <QString>
#include <vector>

namespace vantro {

class Connection;

struct LimboOutcome {
    QString database; // the connection's database string
    long long transactionId = 0;
    QByteArray description;
    bool committed = false; // else rolled back
};

// Only transactions whose description begins with owner are touched: those of
// other programs, or of another copy of this one, are theirs to resolve.
std::vector<LimboOutcome> RecoverLimboTransactions(Connection &first, Connection &second, const QByteArray &owner);

} // namespace vantro
