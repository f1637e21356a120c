/*
 * Puts a print job into FILA_IMPRESSAO as waiting, in one of three ways; each does nothing when
 * Sends rejects the destination and sender. EnqueuePrintJob inserts inside the caller's
 * transaction and flags the queue to be read. EnqueuePrintJobFor runs an autocommit execute block
 * on the main connection, optionally behind a guard update whose row count decides the insert.
 * EnqueueClaimedPrintJob routes the job first and inserts it already claimed, returning its ID and
 * route for the delivery that follows the commit.
 */
#include "config/fixed_choices.h"
#include "db/query.h"
#include "relay/print_queue.h"
#include "relay/print_queue_rows.h"
#include "relay/queued_job.h"

namespace vantro {

void EnqueuePrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job)
{
    if (!Sends(job.destination, job.sender))
        return;
    inTransaction.Run(QStringLiteral("insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, "
                                     "MESA, FONTE, TAMANHO, TEXTO, ESTADO) values (?,?,?,?,?,?,?,?,?,?,?)"),
                      {QueueOwner(context.relay.owner), QueueTypeText(job.sender), job.selector, job.destination.text,
                       job.destination.portText, job.orderNumber, job.table, job.buffer.fontFamily, job.buffer.fontSize,
                       QueueJobText(job), QueueWaitingText});
    // The job is not claimed, so the next DeliverPrintQueue must read the queue to find it.
    context.relay.printQueueMayHoldJobs = true;
    context.relay.printQueueChanged = true;
}

bool EnqueuePrintJobFor(Connection &main, const QByteArray &owner, const PrintJob &job,
                        const std::optional<PrintQueueGuard> &guard)
{
    if (!Sends(job.destination, job.sender))
        return false;
    // Guard values become the execute block's first input parameters, each declared as name, type
    // and "= ?", with the values pushed in the same order.
    QStringList parameters;
    QVariantList values;
    if (guard) {
        for (const PrintQueueGuard::Value &value : guard->values) {
            parameters << value.name + QLatin1Char(' ') + value.type + QStringLiteral(" = ?");
            values << value.value;
        }
    }
    parameters << QStringLiteral("ORIGEM type of column FILA_IMPRESSAO.ORIGEM = ?, TIPO type of column "
                                 "FILA_IMPRESSAO.TIPO = ?, SELETOR integer = ?, DESTINO type of column "
                                 "FILA_IMPRESSAO.DESTINO = ?, PORTA type of column FILA_IMPRESSAO.PORTA = ?, PEDIDO "
                                 "type of column FILA_IMPRESSAO.PEDIDO = ?, MESA type of column FILA_IMPRESSAO.MESA = "
                                 "?, FONTE type of column FILA_IMPRESSAO.FONTE = ?, TAMANHO integer = ?, TEXTO blob "
                                 "sub_type text = ?, ESTADO type of column FILA_IMPRESSAO.ESTADO = ?");
    // These values must follow the order of the fixed parameter list above, from ORIGEM to ESTADO.
    values << QueueOwner(owner) << QueueTypeText(job.sender) << job.selector << job.destination.text
           << job.destination.portText << job.orderNumber << job.table << job.buffer.fontFamily << job.buffer.fontSize
           << QueueJobText(job) << QueueWaitingText;
    Query insert(main, Autocommit, QStringLiteral("FilaImpressao"));
    insert.KeepPrepared();
    // QUEUED starts at 1. With a guard, its update runs and QUEUED takes row_count, so the insert
    // happens only when exactly one row was updated. An update hitting 0 or 2 rows leaves QUEUED
    // at 0 or 2, so nothing is inserted and the function returns false.
    insert.Reopen(QStringLiteral("execute block (%1) returns (QUEUED integer) as begin QUEUED = 1; %2"
                                 "if (QUEUED = 1) then insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, "
                                 "PORTA, PEDIDO, MESA, FONTE, TAMANHO, TEXTO, ESTADO) values (:ORIGEM, :TIPO, "
                                 ":SELETOR, :DESTINO, :PORTA, :PEDIDO, :MESA, :FONTE, :TAMANHO, :TEXTO, :ESTADO); "
                                 "suspend; end")
                      .arg(parameters.join(QStringLiteral(", ")),
                           guard ? guard->update + QStringLiteral("; QUEUED = row_count; ") : QString()),
                  values);
    const bool queued = insert.FieldByName(QStringLiteral("QUEUED")).AsInteger() == 1;
    insert.Close();
    return queued;
}

std::optional<ClaimedPrintJob> EnqueueClaimedPrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job)
{
    if (!Sends(job.destination, job.sender))
        return std::nullopt;
    // A refused destination is queued as plain waiting, unclaimed, so nothing is sent from this
    // call.
    if (job.destination.Refused()) {
        EnqueuePrintJob(context, inTransaction, job); // waits, never tried, until the selector is corrected
        return std::nullopt;
    }
    // The ID stays 0 until the insert returns it.
    ClaimedPrintJob claimed{0, job, job.destination, {}};
    QueuedJob routed(claimed);
    // Routing uses the current failover state, so the target may be a backup, with standsFor
    // naming what it stands for. An empty standsFor is what the delivery counts as on the primary.
    routed.Route(context.routing, context.relay.printFailover);
    claimed.target = routed.target;
    claimed.standsFor = routed.standsFor;
    // The claim travels with the job: its transaction commits it, and only
    // the delivery right after that commit sends it. So a stop anywhere
    // after the commit, the send included, leaves a job that is sent again
    // marked, as a claim of its own before the send would; without the
    // statement that claim costs before every ticket.
    inTransaction.Reopen(
        QStringLiteral(
            "execute block (ORIGEM type of column FILA_IMPRESSAO.ORIGEM = ?, "
            "TIPO type of column FILA_IMPRESSAO.TIPO = ?, SELETOR integer = ?, "
            "DESTINO type of column FILA_IMPRESSAO.DESTINO = ?, PORTA type of column FILA_IMPRESSAO.PORTA = ?, "
            "RESERVA type of column FILA_IMPRESSAO.RESERVA = ?, PEDIDO type of column FILA_IMPRESSAO.PEDIDO = ?, "
            "MESA type of column FILA_IMPRESSAO.MESA = ?, FONTE type of column FILA_IMPRESSAO.FONTE = ?, "
            "TAMANHO integer = ?, TEXTO blob sub_type text = ?, ESTADO type of column FILA_IMPRESSAO.ESTADO = ?, "
            "COPIA type of column FILA_IMPRESSAO.COPIA_POSSIVEL = ?) returns (ID integer) as begin "
            "insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, RESERVA, PEDIDO, MESA, FONTE, "
            "TAMANHO, TEXTO, ESTADO, TENTATIVAS, COPIA_POSSIVEL) values (:ORIGEM, :TIPO, :SELETOR, :DESTINO, "
            ":PORTA, :RESERVA, :PEDIDO, :MESA, :FONTE, :TAMANHO, :TEXTO, :ESTADO, 1, :COPIA) returning ID "
            "into :ID; suspend; end"),
        {QueueOwner(context.relay.owner), QueueTypeText(job.sender), job.selector, claimed.target.text,
         claimed.target.portText, claimed.standsFor.isEmpty() ? QVariant() : QVariant(claimed.standsFor),
         job.orderNumber, job.table, job.buffer.fontFamily, job.buffer.fontSize, QueueJobText(job), QueueWaitingText,
         FlagText(true)});
    // The row went in with TENTATIVAS set to 1, COPIA_POSSIVEL set, and RESERVA NULL unless routed
    // to a backup. ReadQueue matches this ID to use the job held in memory instead of the row.
    claimed.id = int(inTransaction.FieldByName(QStringLiteral("ID")).AsInteger());
    inTransaction.Close();
    // printQueueMayHoldJobs is left alone, since the claimed job is delivered from the values
    // passed after the commit.
    context.relay.printQueueChanged = true;
    return claimed;
}

} // namespace vantro
