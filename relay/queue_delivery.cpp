/*
 * Sends queued jobs one at a time and gathers what became of each in outcomes_, which Finish
 * writes in one go. Send polls a job already at a printer. Otherwise it reads the job's text when
 * needed and claims the row if its current route holds no claim. It then adds the reprint and
 * backup lines to a copy of the buffer and hands that copy to SendToDestination. Only Claim writes
 * to the row before a send. Every other change waits in outcomes_, and atPrinters_ counts the jobs
 * left with a printer to follow next time.
 */
#include "relay/queue_delivery.h"

#include "config/fixed_choices.h"
#include "db/query.h"
#include "print/print_log.h"
#include "relay/print_queue_rows.h"

namespace vantro {

SendOutcome QueueDelivery::Send(QueuedJob &job)
{
    // A job the printer already has is polled, not sent again. A failure reported there means the
    // printer had it, so a copy may exist.
    if (job.state == QueueState::AtPrinter)
        return Follow(job) ? SendOutcome::Taken : SendOutcome::FailedCopyMayExist;
    // Logged once when the relay took the settings; never tried, so never a reprint.
    if (job.target.Refused()) {
        job.error = job.target.refusal;
        outcomes_.Note(job);
        return SendOutcome::FailedNothingSent;
    }
    // ReadText fails only when the row no longer exists.
    if (!job.buffer && !ReadText(job))
        return SendOutcome::Taken; // gone meanwhile: discarded from the window
    // Counting the attempt and recording that a copy may come out is
    // durable before the send: should the program stop while sending,
    // the next send is a reprint. A job queued in this cycle's
    // transaction holds that claim already, for the route it was queued
    // for; a failure that sent nothing takes it back.
    if (job.claimedRoute != job.RouteKey() && !Claim(job))
        return SendOutcome::Taken;
    // The claim is used by this attempt, so Unclaim no longer notes the job. Attempts now reaches
    // the count Claim wrote (attempts + 1); a queued job goes from 0 to 1, matching its
    // rowAttempts of 1.
    job.claimedRoute.reset();
    ++job.attempts;
    // Read before this attempt sets copyMayExist, so only an earlier attempt makes this one a
    // reprint.
    const bool reprint = job.copyMayExist;
    // A copy, so the added lines never pile up in job.buffer over several attempts.
    PrintBuffer buffer = *job.buffer;
    if (reprint)
        buffer.lines.prepend(ReprintLine);
    // The backup lines go above the reprint line: backup mark, "Principal: …", reprint mark, then
    // the ticket text.
    if (!job.standsFor.isEmpty())
        buffer.lines = QStringList{BackupLine, QStringLiteral("Principal: ") + job.standsFor} + buffer.lines;
    Delivery sent;
    try {
        sent = SendToDestination(job.target, buffer, job.sender, context_.printers, context_.viewer);
    } catch (const PrintError &error) {
        // Once a copy may exist the flag stays set; a failure that printed nothing does not clear
        // it.
        job.copyMayExist = job.copyMayExist || error.MayHavePrinted();
        job.error = QString::fromUtf8(error.what());
        outcomes_.Note(job);
        qCWarning(lcPrint).noquote() << job.Describe() << "- falhou, fica na fila:" << job.error
                                     << (job.copyMayExist ? "(pode ter saído: reenvio marcado)" : "(nada impresso)");
        // The outcome describes this attempt alone, even when an earlier attempt already set
        // copyMayExist.
        return error.MayHavePrinted() ? SendOutcome::FailedCopyMayExist : SendOutcome::FailedNothingSent;
    }
    // The step hook runs after the destination took the job and before its outcome is noted.
    context_.relay.Step(RelayStep::TicketSent);
    job.copyMayExist = true; // it went out: a later send is a reprint
    if (!sent.warning.isEmpty())
        qCWarning(lcPrint).noquote() << job.Describe() << "-" << sent.warning;
    job.error = sent.warning;
    // A positive job number means a print system spooled it. The job is then followed through
    // Follow in a later cycle instead of being marked printed now.
    if (sent.job > 0) {
        job.state = QueueState::AtPrinter;
        job.printer = sent.printer;
        job.job = sent.job;
        outcomes_.Note(job);
        qCInfo(lcPrint).noquote() << job.Describe() << "- aceito pela impressora" << sent.printer << "trabalho"
                                  << sent.job << (reprint ? "(reimpressão)" : "");
        ++atPrinters_;
        return SendOutcome::Taken;
    }
    MarkPrinted(job, reprint);
    return SendOutcome::Taken;
}

// A noted job's row gets the job's own attempts and copy flag (0 and false for a job never sent).
// That takes back the claim written when it was queued. A job with no unused claim needs no note.
void QueueDelivery::Unclaim(const QueuedJob &job)
{
    if (job.claimedRoute)
        outcomes_.Note(job);
}

void QueueDelivery::Finish()
{
    // Nothing noted means no statement and no signal to the window.
    if (outcomes_.Empty())
        return;
    outcomes_.Write(main_, context_.relay.owner);
    // Makes the window read its list again.
    context_.relay.printQueueChanged = true;
}

bool QueueDelivery::ReadText(QueuedJob &job)
{
    Query text(main_, Autocommit, QStringLiteral("FilaImpressao"));
    text.KeepPrepared();
    text.Reopen(QStringLiteral("select FONTE, TAMANHO, TEXTO from FILA_IMPRESSAO where ID = ?"), {job.id});
    if (text.Eof())
        return false;
    PrintBuffer buffer;
    buffer.fontFamily = text.FieldByName(QStringLiteral("FONTE")).AsText();
    buffer.fontSize = int(text.FieldByName(QStringLiteral("TAMANHO")).AsInteger());
    // Lines come from splitting on newlines, so a text ending in a newline gives an empty last
    // line.
    buffer.lines = text.FieldByName(QStringLiteral("TEXTO")).AsText().split(QLatin1Char('\n'));
    job.buffer = std::move(buffer);
    return true;
}

// The update matches only while the row is still waiting and TENTATIVAS still equals what this job
// last saw. A delivery that claimed first has already raised TENTATIVAS, so no row changes.
// Example: with rowAttempts 2 the update writes 3 where TENTATIVAS = 2.
bool QueueDelivery::Claim(QueuedJob &job)
{
    Query claim(main_, Autocommit, QStringLiteral("FilaImpressao"));
    claim.KeepPrepared();
    claim.SetSql(
        QStringLiteral("update FILA_IMPRESSAO set TENTATIVAS = ?, COPIA_POSSIVEL = ?, RESERVA = ?, DESTINO = ?, "
                       "PORTA = ? where ID = ? and ESTADO = ? and TENTATIVAS = ?"));
    // An empty standsFor writes a null RESERVA. DESTINO and PORTA take the current route, so the
    // row shows a backup when the job goes there.
    claim.Bind({job.attempts + 1, FlagText(true), job.standsFor.isEmpty() ? QVariant() : QVariant(job.standsFor),
                job.destination, job.portPath, job.id, QueueWaitingText, job.rowAttempts});
    if (claim.ExecuteCountingRows() != 1)
        return false;
    job.rowAttempts = job.attempts + 1;
    context_.relay.printQueueChanged = true;
    return true;
}

bool QueueDelivery::Follow(QueuedJob &job)
{
    // Failed puts the job back to waiting with the printer's reason and returns false;
    // copyMayExist stays as it was. Waiting keeps following, and it shows the reason only while
    // the printer is stopped.
    const PrintSystem::JobState state = context_.printers.Follow(job.printer, job.job);
    switch (state.phase) {
    case PrintSystem::JobState::Phase::Printed:
        job.error.clear();
        MarkPrinted(job, false); // logged as a reprint when the printer took it
        return true;
    case PrintSystem::JobState::Phase::Failed:
        job.state = QueueState::Waiting;
        job.error = state.reason;
        outcomes_.Note(job);
        qCWarning(lcPrint).noquote() << job.Describe() << "- falhou na impressora:" << state.reason;
        return false;
    case PrintSystem::JobState::Phase::Waiting:
        job.error = state.printerStopped ? state.reason : QString();
        outcomes_.Note(job);
        ++atPrinters_;
        return true;
    }
    // Reached only for a phase value outside the listed cases.
    return true;
}

// Setting printed makes QueueOutcomes::Write delete the destination's older printed rows.
void QueueDelivery::MarkPrinted(QueuedJob &job, bool reprint)
{
    job.state = QueueState::Printed;
    job.printed = true;
    outcomes_.Note(job);
    qCInfo(lcPrint).noquote() << job.Describe() << "- entregue" << (reprint ? "(reimpressão)" : "");
}

} // namespace vantro
