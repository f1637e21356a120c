/*
 * Builds a QueuedJob from a queue row, or from a job just claimed in the transaction that queued
 * it, and decides where it goes. Route sends it to its selector's primary through FollowSelector,
 * or to the selector's backup, and records in standsFor the name of the primary it stands in for.
 * RouteKey ties destination, port path and standsFor together, so Send can tell whether the claim
 * made at queue time still fits the current route.
 */
#include "relay/queued_job.h"

#include "config/fixed_choices.h"
#include "db/query.h"

namespace vantro {

namespace {

const QString BillType = QStringLiteral("B");

} // namespace

// A null SELETOR becomes -1, so routing keeps the row's stored destination. An unknown ESTADO
// reads as waiting. rowAttempts starts from the same TENTATIVAS as attempts.
QueuedJob::QueuedJob(const Query &row)
    : id(int(row.FieldByName(QStringLiteral("ID")).AsInteger())),
      sender(row.FieldByName(QStringLiteral("TIPO")).AsText() == BillType ? Sender::Bill : Sender::Kitchen),
      selector(row.FieldByName(QStringLiteral("SELETOR")).IsNull()
                   ? -1
                   : int(row.FieldByName(QStringLiteral("SELETOR")).AsInteger())),
      destination(row.FieldByName(QStringLiteral("DESTINO")).AsText()),
      portPath(row.FieldByName(QStringLiteral("PORTA")).AsText()),
      orderNumber(row.FieldByName(QStringLiteral("PEDIDO")).AsText()),
      table(row.FieldByName(QStringLiteral("MESA")).AsText()),
      state(kQueueStates.Find(row.FieldByName(QStringLiteral("ESTADO")).AsText()).value_or(QueueState::Waiting)),
      printer(row.FieldByName(QStringLiteral("IMPRESSORA")).AsText()),
      job(int(row.FieldByName(QStringLiteral("TRABALHO")).AsInteger())),
      attempts(int(row.FieldByName(QStringLiteral("TENTATIVAS")).AsInteger())),
      rowAttempts(attempts)
{
    const Field copy = row.FieldByName(QStringLiteral("COPIA_POSSIVEL"));
    // With a null COPIA_POSSIVEL, any earlier attempt counts as a possible copy.
    copyMayExist = copy.IsNull() ? attempts > 0 : FlagSet(copy.AsText());
    standsFor = row.FieldByName(QStringLiteral("RESERVA")).AsText();
    error = row.FieldByName(QStringLiteral("ERRO")).AsText();
    // The target is rebuilt from the stored destination and port path until Route changes it.
    target = MakeDestination(destination, portPath);
}

// The queuing transaction wrote TENTATIVAS 1 as its claim, so rowAttempts is 1 while attempts
// stays 0 until the send. The buffer comes along, so no text is read.
QueuedJob::QueuedJob(const ClaimedPrintJob &claimed)
    : id(claimed.id),
      sender(claimed.job.sender),
      selector(claimed.job.selector),
      destination(claimed.target.text),
      portPath(claimed.target.portText),
      orderNumber(claimed.job.orderNumber),
      table(claimed.job.table),
      target(claimed.target),
      rowAttempts(1),
      standsFor(claimed.standsFor),
      buffer(claimed.job.buffer)
{
    // If Route later changes destination, port or standsFor, this key no longer matches RouteKey
    // and Send claims the row again.
    claimedRoute = RouteKey();
}

void QueuedJob::FollowSelector(const Routing &routing)
{
    // A selector out of range keeps the stored target.
    if (selector < 0 || selector >= int(routing.destinations.size()))
        return;
    // Switches only when the selector's destination sends for this job's sender.
    if (Sends(routing.destinations[selector], sender)) {
        target = routing.destinations[selector];
        destination = target.text;
        portPath = target.portText;
    }
}

void QueuedJob::Route(const Routing &routing, const PrintFailover &failover)
{
    // Goes to the backup when a usable one exists and either the selector is failed over, or the
    // job is already on the backup with a possible copy. Example: failover has ended, but a job on
    // the backup with copyMayExist stays there. In every other case standsFor is cleared and the
    // job follows its primary.
    if (!HasBackup(routing) || !(failover.OnBackup(selector) || (!standsFor.isEmpty() && copyMayExist))) {
        standsFor.clear();
        FollowSelector(routing);
        return;
    }
    const Destination &primary = routing.destinations[selector];
    // The ticket names the primary by its port's display when it has a port, otherwise by its
    // text.
    standsFor = primary.port ? primary.port->Display() : primary.text;
    target = *routing.backups[selector];
    destination = target.text;
    portPath = target.portText;
}

bool QueuedJob::HasBackup(const Routing &routing) const
{
    return selector >= 0 && selector < int(routing.backups.size()) && routing.backups[selector]
           && Sends(*routing.backups[selector], sender);
}

QString QueuedJob::RouteKey() const
{
    // The separator keeps standsFor apart from the monitor's key, so a change of primary alone
    // changes the route key.
    return Key() + PrinterMonitor::KeySeparator + standsFor;
}

QString QueuedJob::Key() const
{
    return PrinterMonitor::Key(destination, portPath);
}

QString QueuedJob::Where() const
{
    // The port path is added in parentheses only when it is not empty.
    return QStringLiteral("%1%2").arg(destination,
                                      portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
}

QString QueuedJob::Describe() const
{
    const QString what = sender == Sender::Bill ? QStringLiteral("conferência")
                                                : QStringLiteral("cupom do pedido %1,").arg(orderNumber);
    return QStringLiteral("%1 mesa %2, destino \"%3\"%4")
        .arg(what, table, Where(), standsFor.isEmpty() ? QString() : QStringLiteral(" reserva de ") + standsFor);
}

} // namespace vantro
