/*
 * Hands a ticket's bytes to a CUPS queue in the raw format, following the same steps as
 * SubmitCupsJob but without returning the job number.
 */
#include "print/cups_raw_job.h"

#include "print/dispatch.h"

#include <cups/cups.h>
#include <memory>

namespace vantro {

namespace {

struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};

[[noreturn]] void JobFailed(const QString &queue, const QString &reason)
{
    throw PrintError(QStringLiteral("Falha ao enviar para cups://%1: %2").arg(queue, reason));
}

} // namespace

void SubmitRawJob(const QString &queue, const QByteArray &bytes, std::chrono::milliseconds timeout)
{
    // A blocking connection closed on every exit; the timeout bounds both connecting and each
    // later request.
    const std::unique_ptr<http_t, HttpClose> http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                               cupsEncryption(), 1, int(timeout.count()), nullptr));
    if (!http)
        throw PrintError(QStringLiteral("Serviço de impressão (CUPS) não responde (cups://%1)").arg(queue));
    // No callback: a stalled scheduler fails the request after the time-out.
    httpSetTimeout(http.get(), std::chrono::duration<double>(timeout).count(), nullptr, nullptr);
    const QByteArray name = queue.toUtf8();
    // Looked up only to report a missing queue plainly, then freed.
    cups_dest_t *destination = cupsGetNamedDest(http.get(), name.constData(), nullptr);
    if (!destination)
        throw PrintError(QStringLiteral("Fila de impressão não encontrada (cups://%1)").arg(queue));
    cupsFreeDests(1, destination);
    const int job = cupsCreateJob(http.get(), name.constData(), "Vantro", 0, nullptr);
    // Zero means the scheduler did not create the job.
    if (job == 0)
        JobFailed(queue, QString::fromUtf8(cupsLastErrorString()));
    // Start, write and finish short-circuit, so the first failing step skips the others.
    if (cupsStartDocument(http.get(), name.constData(), job, "cupom", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(http.get(), bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(http.get(), name.constData()) != IPP_STATUS_OK) {
        // Taken before cancelling, so the cancel request cannot change the message shown.
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        JobFailed(queue, reason);
    }
}

} // namespace vantro
