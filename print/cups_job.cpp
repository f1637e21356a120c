/*
 * Submits a document to a CUPS queue over its own connection and later polls the job's state.
 * SubmitCupsJob first checks that the queue exists, then creates a job and streams the bytes as
 * one document in the given format. If any streaming step fails it cancels the job; otherwise it
 * returns the job number for FollowCupsJob. FollowCupsJob uses the default connection and maps the
 * job's state from the queue's job list. Separately, it reports a stopped printer with its state
 * message, which then replaces any failure reason.
 */
#include "print/cups_job.h"

#include "print/dispatch.h"

#include <cups/cups.h>
#include <memory>

namespace vantro {

namespace {

// Deleter so the connection closes on every exit, throws included.
struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};

[[noreturn]] void JobFailed(const QString &queue, const QString &reason)
{
    throw PrintError(QStringLiteral("Falha ao enviar para cups://%1: %2").arg(queue, reason));
}

} // namespace

int SubmitCupsJob(const QString &queue, const QByteArray &bytes, const char *format, std::chrono::milliseconds timeout)
{
    const std::unique_ptr<http_t, HttpClose> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(timeout.count()), nullptr));
    if (!http)
        throw PrintError(QStringLiteral("Serviço de impressão (CUPS) não responde (cups://%1)").arg(queue));
    // No callback: a stalled scheduler fails the request after the time-out.
    httpSetTimeout(http.get(), std::chrono::duration<double>(timeout).count(), nullptr, nullptr);
    const QByteArray name = queue.toUtf8();
    // The lookup only tells a missing queue apart from later failures; the destination is freed at
    // once.
    cups_dest_t *destination = cupsGetNamedDest(http.get(), name.constData(), nullptr);
    if (!destination)
        throw PrintError(QStringLiteral("Fila de impressão não encontrada (cups://%1)").arg(queue));
    cupsFreeDests(1, destination);
    const int job = cupsCreateJob(http.get(), name.constData(), "Vantro", 0, nullptr);
    // Job number 0 means the scheduler refused to create the job.
    if (job == 0)
        JobFailed(queue, QString::fromUtf8(cupsLastErrorString()));
    // The steps short-circuit: the first one that fails skips the rest.
    if (cupsStartDocument(http.get(), name.constData(), job, "cupom", format, 1) != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(http.get(), bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(http.get(), name.constData()) != IPP_STATUS_OK) {
        // Read before the cancel request, so the message is the one of the failing step.
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        JobFailed(queue, reason);
    }
    return job;
}

PrintSystem::JobState FollowCupsJob(const QString &queue, int job)
{
    using Phase = PrintSystem::JobState::Phase;
    // A job absent from the list leaves the state at JobState's defaults.
    PrintSystem::JobState state;
    const QByteArray name = queue.toUtf8();
    cups_job_t *jobs = nullptr;
    // All jobs, completed ones included, so a finished job is still found while the scheduler
    // keeps it.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    if (count < 0)
        throw PrintError(QStringLiteral("Serviço de impressão (CUPS) não responde: %1")
                             .arg(QString::fromUtf8(cupsLastErrorString())));
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id != job)
            continue;
        switch (jobs[i].state) {
        case IPP_JSTATE_COMPLETED:
            state.phase = Phase::Printed;
            break;
        case IPP_JSTATE_STOPPED:
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED:
            state.phase = Phase::Failed;
            // The reason names the job, the queue and the IPP state name, e.g. job 12 canceled on
            // "cozinha".
            state.reason = QStringLiteral("Trabalho %1 não impresso na fila \"%2\" (%3)")
                               .arg(job)
                               .arg(queue, QString::fromUtf8(ippEnumString("job-state", jobs[i].state)));
            break;
        default:
            state.phase = Phase::Waiting;
            break;
        }
    }
    // Freed for whatever count came back, zero included.
    cupsFreeJobs(count, jobs);
    if (cups_dest_t *destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        const char *printerState = cupsGetOption("printer-state", destination->num_options, destination->options);
        // Printer state 5 is IPP's stopped state. The phase stays as set above, but the reason is
        // replaced, e.g. "Fila de impressão "cozinha" parada: out of paper".
        if (printerState && QByteArray(printerState) == "5") {
            state.printerStopped = true;
            const char *message = cupsGetOption("printer-state-message", destination->num_options,
                                                destination->options);
            const QString detail = message && *message ? QStringLiteral(": %1").arg(QString::fromUtf8(message))
                                                       : QString();
            state.reason = QStringLiteral("Fila de impressão \"%1\" parada%2").arg(queue, detail);
        }
        cupsFreeDests(1, destination);
    }
    return state;
}

} // namespace vantro
