/*
 * Keeps one two-phase transaction over the main and the handheld connections, with a kept-prepared
 * Query bound to it for each database. The transaction is created lazily, by Start on the first
 * Main or Handheld call. BeginGroup and UndoGroup run the same savepoint statement on both
 * queries, so one group's changes are undone on both sides together. Commit prepares under a
 * label, records the relay's step around the final phase, and then drops the queries ahead of the
 * transaction they run in.
 */
#include "relay/kitchen_transaction.h"

#include <QUuid>

namespace vantro {

KitchenTransaction::KitchenTransaction(CycleContext &context) : context_(context) {}

KitchenTransaction::~KitchenTransaction() = default;

void KitchenTransaction::Start()
{
    // Main and Handheld call Start on every use, so once the transaction exists this returns and
    // the open transaction is reused.
    if (transaction_)
        return;
    Datasets &data = context_.datasets;
    // The lock timeout comes from the relay settings, in whole seconds.
    transaction_ = std::make_unique<TwoPhaseTransaction>(data.Logon, data.LogonP,
                                                         TransactionOptions().LockTimeout(
                                                             std::chrono::seconds(context_.relay.lockTimeoutSeconds)));
    main_.emplace(data.Logon, *transaction_, QStringLiteral("cozinha (principal)"));
    handheld_.emplace(data.LogonP, *transaction_, QStringLiteral("cozinha (palm)"));
    main_->KeepPrepared();
    handheld_->KeepPrepared();
}

Query &KitchenTransaction::Main()
{
    Start();
    return *main_;
}

Query &KitchenTransaction::Handheld()
{
    Start();
    return *handheld_;
}

void KitchenTransaction::OnBoth(const QString &sql)
{
    Main().Run(sql);
    Handheld().Run(sql);
}

void KitchenTransaction::BeginGroup()
{
    // Both databases get the savepoint under one name, so UndoGroup takes both back to the same
    // group start.
    OnBoth(QStringLiteral("SAVEPOINT RELAY_GROUP"));
}

void KitchenTransaction::UndoGroup()
{
    OnBoth(QStringLiteral("ROLLBACK TO SAVEPOINT RELAY_GROUP"));
}

bool KitchenTransaction::Commit()
{
    // No statement ever ran, so there is nothing to prepare.
    if (!transaction_)
        return false;
    RelayState &relay = context_.relay;
    // The label is the relay owner, a space and a fresh UUID. Each commit gets a distinct label,
    // and the owner is the same one the poll cycle's limbo recovery is given.
    transaction_->Prepare(relay.owner + ' ' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    // The step is recorded between the phases, so a throw from Commit leaves the relay at
    // Prepared.
    relay.Step(RelayStep::Prepared);
    transaction_->Commit();
    // The queries hold a reference to *transaction_, so they are reset before it.
    main_.reset();
    handheld_.reset();
    transaction_.reset();
    relay.Step(RelayStep::Committed);
    return true;
}

} // namespace vantro
