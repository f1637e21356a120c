/*
 * Drives one relay cycle with the poll timer stopped. In order: recovery of links and limbo
 * transactions when due, delivery of print jobs left from before, the pending read, the kitchen
 * phase in one transaction, the delete of marked rows, and the bill phase when asked for. Any
 * exception ends the cycle through Failed, which sets needsRecovery_ so that the next cycle runs
 * Recover first. When an attach failed or a call was cancelled, Failed also feeds the back-off,
 * which can make later cycles skip. Succeeded acts only at the end of a failing run, resetting the
 * status and the back-off.
 */
#include "relay/poll_cycle.h"

#include "db/database_error.h"
#include "db/limbo_recovery.h"
#include "relay/item_transfer.h"
#include "relay/print_queue.h"
#include "relay/relay_log.h"
#include "upgrade/own_objects.h"

#include <algorithm>
#include <exception>

#include <QRegularExpression>

namespace vantro {

namespace {

QString OneLine(QString text)
{
    // Newlines are turned into spaces before simplified, so a multi-line server error logs as one
    // line.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

void LogRelayed(const RelayedGroup &group)
{
    qCInfo(relayLog).noquote() << QStringLiteral("pedido %1 repassado: mesa %2, garçom %3, setor %4, %5 item(ns), "
                                                 "destinos %6")
                                      .arg(group.orderNumber, group.tableKey, group.waiterCode)
                                      .arg(group.slot)
                                      .arg(group.items)
                                      .arg(group.destinations.join(QStringLiteral(", ")));
}

} // namespace

// walk_ starts as WalkPendingGroups until SetKitchenWalk replaces it.
PollCycle::PollCycle(CycleContext &context, PollTimer &timer, RelayStatusView &statusView)
    : context_(context),
      timer_(timer),
      statusView_(statusView),
      walk_(WalkPendingGroups)
{
}

void PollCycle::SetBillPhase(std::function<void()> billPhase)
{
    billPhase_ = std::move(billPhase);
}

void PollCycle::SetKitchenWalk(KitchenWalk walk)
{
    walk_ = walk;
}

void PollCycle::Run()
{
    // The timer stays stopped for the whole cycle and is started again on every path, the skip
    // included, so each interval counts from the end of a cycle.
    timer_.Stop();
    // The back-off is consulted only while recovery is pending; a healthy cycle never skips.
    if (needsRecovery_ && !backoff_.Due(context_.clock.Now())) {
        qCDebug(relayLog) << "servidor deixado em paz até" << backoff_.NextTry().toString(Qt::ISODate);
        timer_.Start();
        return;
    }
    qCDebug(relayLog) << "início do ciclo";
    // The cancel counts of both connections are summed here. A change by the time of a failure
    // marks the server as sick.
    const long long cancelsBefore = CancelCount();
    // The flag is cleared each cycle; only a failed attach in Recover sets it again.
    attachFailed_ = false;
    try {
        if (needsRecovery_)
            Recover();
        DeliverPrintQueue(context_); // what failed or was left before goes first
        const PendingWork pending = ReadPendingWork(context_.datasets.LogonP);
        RunKitchenPhase(pending);
        DeleteMarkedRows(context_);
        // The bill phase runs only after the kitchen phase has committed and the marked rows are
        // gone.
        if (pending.billRequested && billPhase_)
            billPhase_();
        context_.relay.stranded.Settle(context_.clock.Now());
        Succeeded();
    } catch (const std::exception &error) {
        // Stranded items found in this cycle are dropped, so a partial list is never settled.
        context_.relay.stranded.ForgetFound();
        Failed(QString::fromUtf8(error.what()), attachFailed_ || CancelCount() != cancelsBefore);
    }
    timer_.Start();
}

void PollCycle::RunKitchenPhase(const PendingWork &pending)
{
    KitchenTransaction transaction(context_);
    walk_(context_, transaction, pending);
    // False means the walk never used a query, so nothing is logged, signalled or delivered.
    if (!transaction.Commit())
        return;
    // What this cycle relayed is lasting from here on.
    bool cards = false;
    std::vector<ClaimedPrintJob> tickets;
    for (const RelayedGroup &group : transaction.Relayed()) {
        LogRelayed(group);
        cards = cards || group.hasCard;
        // The tickets of every relayed group are gathered for one delivery.
        tickets.insert(tickets.end(), group.tickets.begin(), group.tickets.end());
    }
    // Kitchen display: its screens hear of the new cards at once.
    if (cards && context_.relay.onKitchenCardsCommitted)
        context_.relay.onKitchenCardsCommitted();
    DeliverPrintQueue(context_, tickets); // from the values the cycle holds
}

void PollCycle::Recover()
{
    // Only a dead connection is reconnected; a live one is left as it is.
    for (Connection *connection : {&context_.datasets.Logon, &context_.datasets.LogonP}) {
        if (!connection->Alive()) {
            qCInfo(relayLog).noquote() << "conectando" << connection->Name() << "a" << connection->Database();
            try {
                connection->Reconnect();
            } catch (const ServerUnreachable &) {
                // An unreachable server does not set attachFailed_, so it feeds the back-off only
                // if a call was also cancelled.
                throw; // nothing reached a server: tried again next cycle
            } catch (const DatabaseError &) {
                attachFailed_ = true;
                throw;
            }
        }
    }
    // Limbo recovery runs only after both links are attached.
    const std::vector<LimboOutcome> outcomes = RecoverLimboTransactions(context_.datasets.Logon,
                                                                        context_.datasets.LogonP, context_.relay.owner);
    for (const LimboOutcome &outcome : outcomes) {
        qCWarning(relayLog).noquote() << "transação em limbo" << outcome.transactionId << "de" << outcome.database
                                      << (outcome.committed ? "confirmada" : "desfeita") << "("
                                      << QString::fromUtf8(outcome.description) << ")";
    }
    // Kitchen display: a committed limbo transaction may hold cards.
    if (std::any_of(outcomes.begin(), outcomes.end(), [](const LimboOutcome &o) { return o.committed; })
        && context_.relay.onKitchenCardsCommitted)
        context_.relay.onKitchenCardsCommitted();
    context_.relay.columnWidths.reset();
    EnsureOwnObjectsAttached();
    // This is cleared only after every step above has succeeded; an exception leaves recovery
    // pending.
    needsRecovery_ = false;
}

void PollCycle::EnsureOwnObjectsAttached()
{
    // kitchenCardsMissing is true when any missing object's name starts with "MONITOR_CARTAO:".
    context_.relay.missingObjects = EnsureOwnObjects(context_.datasets);
    // Kitchen display: without its tables the relay goes on without cards.
    context_.relay.kitchenCardsMissing =
        !context_.relay.missingObjects.filter(QRegularExpression(QStringLiteral("^MONITOR_CARTAO:"))).isEmpty();
}

void PollCycle::Succeeded()
{
    // Outside a failing run there is nothing to announce or reset.
    if (!status_.failing)
        return;
    qCInfo(relayLog).noquote() << "repasse retomado após" << status_.failedCycles << "ciclo(s) com falha desde"
                               << status_.since.toString(Qt::ISODate);
    backoff_.Reset();
    status_ = {};
    statusView_.ShowRelayStatus(status_);
}

void PollCycle::Failed(const QString &error, bool serverSick)
{
    // Every failure makes the next cycle attach and resolve limbo transactions first.
    needsRecovery_ = true;
    // Tickets committed claimed may have missed their delivery: the queue is read.
    context_.relay.printQueueMayHoldJobs = true;
    const QDateTime now = context_.clock.Now();
    // The back-off advances only on a cancelled call or a failed attach; other errors retry on the
    // next tick.
    if (serverSick)
        backoff_.Failed(now);
    const bool first = !status_.failing;
    status_.failing = true;
    status_.error = error;
    if (first)
        status_.since = now;
    ++status_.failedCycles;
    // The next try stays invalid when the back-off is already due, so no wait is logged or shown.
    status_.nextTry = backoff_.Due(now) ? QDateTime() : backoff_.NextTry();
    qCWarning(relayLog).noquote() << "ciclo falhou, a leitura continua:" << OneLine(error);
    if (status_.nextTry.isValid())
        qCWarning(relayLog).noquote()
            << "o servidor deixou uma chamada esperando ou recusou a conexão: próxima conexão às"
            << status_.nextTry.toString(Qt::ISODate);
    statusView_.ShowRelayStatus(status_);
    // The outage alert is raised once per failing run, on its first failure.
    if (first)
        statusView_.AlertOutage(status_);
}

long long PollCycle::CancelCount() const
{
    return context_.datasets.Logon.CancelCount() + context_.datasets.LogonP.CancelCount();
}

} // namespace vantro
