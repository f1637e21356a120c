#include "relay/kitchen_transaction.h"

#include "db/two_phase_transaction.h"
#include "relay/print_queue.h"
#include "relay/relay_log.h"

#include <QUuid>

namespace vantro {

namespace {

void OnBoth(CycleContext &context, const QString &sql)
{
    for (Connection *connection : {&context.datasets.Logon, &context.datasets.LogonP}) {
        Query statement(*connection, QStringLiteral("Savepoint"));
        statement.SetSql(sql);
        statement.Execute();
    }
}

} // namespace

void OpenKitchenTransaction(CycleContext &context)
{
    RelayState &relay = context.relay;
    if (!relay.kitchenTransaction)
        relay.kitchenTransaction = std::make_unique<TwoPhaseTransaction>(context.datasets.Logon,
                                                                         context.datasets.LogonP,
                                                                         relay.lockTimeoutSeconds);
}

void BeginGroup(CycleContext &context)
{
    OnBoth(context, QStringLiteral("SAVEPOINT RELAY_GROUP"));
}

void UndoGroup(CycleContext &context)
{
    OnBoth(context, QStringLiteral("ROLLBACK TO SAVEPOINT RELAY_GROUP"));
}

void CommitKitchenPhase(CycleContext &context)
{
    RelayState &relay = context.relay;
    if (!relay.kitchenTransaction)
        return;
    TwoPhaseTransaction &transaction = *relay.kitchenTransaction;
    transaction.Prepare(relay.owner + ' ' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    relay.Step(RelayStep::Prepared);
    transaction.Commit();
    relay.kitchenTransaction.reset();
    relay.Step(RelayStep::Committed);
    // Kitchen display: its screens hear of the new cards at once.
    if (std::exchange(relay.kitchenCardsWritten, false) && relay.onKitchenCardsCommitted)
        relay.onKitchenCardsCommitted();
    for (const QString &group : std::exchange(relay.relayedGroups, {}))
        qCInfo(relayLog).noquote() << group;
    DeliverPrintQueue(context);
}

void AbandonKitchenPhase(CycleContext &context) noexcept
{
    context.relay.kitchenTransaction.reset();
    context.relay.relayedGroups.clear();
    context.relay.kitchenCardsWritten = false;
}

} // namespace vantro
