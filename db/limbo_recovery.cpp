/*
 * Reads the limbo transactions (state 1 in RDB$TRANSACTIONS) of both databases, keeping only those
 * whose description begins with owner, keyed by description. Entries on the second database are
 * committed only when the same description is not in limbo on the first; every entry on the first
 * is rolled back. Each entry is resolved by reconnecting to its transaction id and calling commit
 * or rollback, and is reported as a LimboOutcome in the order it was resolved: second database
 * first.
 */
#include "db/limbo_recovery.h"

#include "db/connection_impl.h"
#include "db/statement_watchdog.h"

#include <QMap>

namespace vantro {

namespace {

// Limbo transactions of one database by description, of this owner only.
QMap<QByteArray, long long> LimboTransactions(Connection &connection, const QByteArray &owner)
{
    // The catalog is read in autocommit and prepared afresh on each run.
    const ResultSet rows =
        connection.Internals()
            .Select(QStringLiteral("select RDB$TRANSACTION_ID, RDB$TRANSACTION_DESCRIPTION from RDB$TRANSACTIONS "
                                   "where RDB$TRANSACTION_STATE = 1"),
                    {}, Preparation::EachRun, kAutocommit);
    QMap<QByteArray, long long> limbo;
    for (const std::vector<QVariant> &row : rows.rows) {
        const QByteArray description = row[1].toByteArray();
        if (description.startsWith(owner))
            limbo.insert(description, row[0].toLongLong());
    }
    return limbo;
}

LimboOutcome Resolve(Connection &connection, long long id, const QByteArray &description, bool commit)
{
    const QString action = commit ? QStringLiteral("confirmar a transação em limbo %1")
                                  : QStringLiteral("desfazer a transação em limbo %1");
    fb::Guarded(action.arg(id), [&] {
        const WatchedCall watched(connection.Internals());
        fb::Status status;
        const quint32 shortId = quint32(id);
        const quint64 longId = quint64(id);
        // The id goes to the server as 4 bytes when it fits in 32 bits, otherwise as 8: 70000
        // fits, 5000000000 does not. The bytes are the integer's own memory, in host order.
        const bool fits = quint64(shortId) == longId;
        const unsigned char *bytes = fits ? reinterpret_cast<const unsigned char *>(&shortId)
                                          : reinterpret_cast<const unsigned char *>(&longId);
        // A failure here or in commit or rollback raises FbException through the throwing status,
        // which Guarded turns into DatabaseError carrying the action text.
        Firebird::ITransaction *transaction = connection.Internals().attachment->reconnectTransaction(&status,
                                                                                                      fits ? 4 : 8,
                                                                                                      bytes);
        if (commit)
            transaction->commit(&status);
        else
            transaction->rollback(&status);
    });
    return {connection.Database(), id, description, commit};
}

} // namespace

std::vector<LimboOutcome> RecoverLimboTransactions(Connection &first, Connection &second, const QByteArray &owner)
{
    // Both connections are attached before either catalog is read, so a failed connect resolves
    // nothing.
    first.Connect();
    second.Connect();
    const QMap<QByteArray, long long> firstLimbo = LimboTransactions(first, owner);
    const QMap<QByteArray, long long> secondLimbo = LimboTransactions(second, owner);
    std::vector<LimboOutcome> outcomes;
    for (auto it = secondLimbo.cbegin(); it != secondLimbo.cend(); ++it)
        outcomes.push_back(Resolve(second, it.value(), it.key(), !firstLimbo.contains(it.key())));
    for (auto it = firstLimbo.cbegin(); it != firstLimbo.cend(); ++it)
        outcomes.push_back(Resolve(first, it.value(), it.key(), false));
    return outcomes;
}

} // namespace vantro
