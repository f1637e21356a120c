#include "relay/kitchen_transaction.h"

#include "relay/relay_log.h"

#include <QUuid>

namespace vantro {

KitchenTransaction::KitchenTransaction(CycleContext &context) : context_(context) {}

KitchenTransaction::~KitchenTransaction() = default;

void KitchenTransaction::Start()
{
    if (transaction_)
        return;
    Datasets &data = context_.datasets;
    transaction_ = std::make_unique<TwoPhaseTransaction>(data.Logon, data.LogonP,
                                                         TransactionOptions().LockTimeout(
                                                             std::chrono::seconds(context_.relay.lockTimeoutSeconds)));
    main_.emplace(data.Logon, *transaction_, QStringLiteral("cozinha (principal)"));
    handheld_.emplace(data.LogonP, *transaction_, QStringLiteral("cozinha (palm)"));
    main_->KeepPrepared();
    handheld_->KeepPrepared();
}

void KitchenTransaction::End()
{
    main_.reset();
    handheld_.reset();
    transaction_.reset();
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
    // Before the first group relayed nothing needs keeping: undoing it is
    // rolling the transaction back, so it costs no savepoint.
    savepoint_ = !relayed_.empty();
    if (savepoint_)
        OnBoth(QStringLiteral("SAVEPOINT RELAY_GROUP"));
}

void KitchenTransaction::UndoGroup()
{
    if (savepoint_)
        OnBoth(QStringLiteral("ROLLBACK TO SAVEPOINT RELAY_GROUP"));
    else
        End(); // rolled back; the next statement starts it afresh
}

bool KitchenTransaction::Prepare()
{
    if (!transaction_)
        return false;
    if (relayed_.empty()) {
        End(); // rolls back what read or locked rows
        return false;
    }
    RelayState &relay = context_.relay;
    transaction_->Prepare(relay.owner + ' ' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    prepared_ = true;
    qCDebug(relayLog) << "transação da cozinha preparada";
    relay.Step(RelayStep::Prepared);
    return true;
}

void KitchenTransaction::Commit()
{
    if (!std::exchange(prepared_, false))
        return;
    transaction_->Commit();
    End();
    qCDebug(relayLog) << "transação da cozinha confirmada";
    context_.relay.Step(RelayStep::Committed);
}

} // namespace vantro
