#include "db/query.h"
#include "print/print_log.h"
#include "print/printer_check.h"
#include "relay/print_queue.h"
#include "relay/print_queue_rows.h"
#include "relay/queue_delivery.h"

#include <QSet>

namespace vantro {

namespace {

// A failed-over primary is asked whether it answers at most this long per cycle.
constexpr std::chrono::milliseconds kPrimaryCheckLimit{1000};

// A failed-over selector goes back to its primary once the primary answers.
void CheckFailedPrimaries(const Routing &routing, PrintFailover &failover)
{
    for (int selector = 0; selector < int(routing.destinations.size()); ++selector) {
        if (!failover.OnBackup(selector))
            continue;
        const Destination &primary = routing.destinations[std::size_t(selector)];
        if (!CheckDestination(primary, kPrimaryCheckLimit).answers)
            continue;
        failover.BackToPrimary(selector);
        qCInfo(lcPrint).noquote() << QStringLiteral("destino \"%1\" responde de novo: novos cupons voltam para ele")
                                         .arg(primary.port ? primary.port->Display() : primary.text);
    }
}

// This relay's waiting jobs and those at printers, oldest first, without
// their texts: only those sent need them. Jobs just queued come with theirs.
std::vector<QueuedJob> ReadQueue(CycleContext &context, const std::vector<ClaimedPrintJob> &claimed)
{
    Query waiting(context.datasets.Logon, Autocommit, QStringLiteral("FilaImpressao"));
    waiting.KeepPrepared();
    waiting.Reopen(QStringLiteral("select ID, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, MESA, ESTADO, IMPRESSORA, "
                                  "TRABALHO, TENTATIVAS, COPIA_POSSIVEL, RESERVA, ERRO from FILA_IMPRESSAO where "
                                  "ORIGEM = ? and ESTADO in (?, ?) order by ID"),
                   {QueueOwner(context.relay.owner), QueueWaitingText, QueueAtPrinterText});
    std::vector<QueuedJob> jobs;
    for (; !waiting.Eof(); waiting.Next()) {
        const int id = int(waiting.FieldByName(QStringLiteral("ID")).AsInteger());
        const auto held = std::find_if(claimed.begin(), claimed.end(),
                                       [id](const ClaimedPrintJob &c) { return c.id == id; });
        if (held != claimed.end())
            jobs.emplace_back(*held);
        else
            jobs.emplace_back(waiting);
    }
    return jobs;
}

// The jobs to send now: the queue's, when jobs may wait from before, else
// the ones just claimed.
std::vector<QueuedJob> JobsToSend(CycleContext &context, bool readQueue, const std::vector<ClaimedPrintJob> &claimed)
{
    if (readQueue)
        return ReadQueue(context, claimed);
    std::vector<QueuedJob> jobs;
    for (const ClaimedPrintJob &job : claimed)
        jobs.emplace_back(job);
    return jobs;
}

// The jobs in their order: routed when they wait, skipped once their
// destination failed in this delivery; a primary that fails now hands this
// job and those after it to its backup, at once when nothing went out,
// after the routing's failover time when it may have printed.
class OrderedSends {
public:
    OrderedSends(CycleContext &context, QueueDelivery &delivery) : context_(context), delivery_(delivery) {}

    // False when the job is left waiting.
    bool Deliver(QueuedJob &job)
    {
        const bool waited = job.state == QueueState::Waiting;
        SendOutcome outcome = Send(job); // routes a waiting job first
        const bool onPrimary = waited && job.standsFor.isEmpty();
        PrintFailover &failover = context_.relay.printFailover;
        if (onPrimary && outcome == SendOutcome::Taken)
            failover.PrimaryTook(job.selector);
        const bool primaryFailed = outcome == SendOutcome::FailedNothingSent
                                   || outcome == SendOutcome::FailedCopyMayExist;
        if (onPrimary && primaryFailed && job.HasBackup(context_.routing)
            && failover.PrimaryFailed(job.selector, outcome == SendOutcome::FailedNothingSent,
                                      context_.routing.failoverAfter, context_.clock.Now())) {
            const QString primary = job.Where();
            outcome = Send(job);
            qCWarning(lcPrint).noquote()
                << QStringLiteral("destino \"%1\" falhou: cupons vão para a reserva \"%2\"").arg(primary, job.Where());
        }
        delivery_.Unclaim(job);
        return outcome == SendOutcome::Taken;
    }

private:
    SendOutcome Send(QueuedJob &job)
    {
        if (job.state == QueueState::Waiting)
            job.Route(context_.routing, context_.relay.printFailover);
        if (failed_.contains(job.Key()))
            return SendOutcome::Skipped;
        const SendOutcome outcome = delivery_.Send(job);
        if (outcome != SendOutcome::Taken)
            failed_.insert(job.Key());
        return outcome;
    }

    CycleContext &context_;
    QueueDelivery &delivery_;
    QSet<QString> failed_; // destinations that failed in this delivery
};

} // namespace

void DeliverPrintQueue(CycleContext &context, const std::vector<ClaimedPrintJob> &claimed)
{
    context.relay.WatchPrinters(context.routing);
    // Only jobs left from before need the queue read.
    const bool readQueue = context.relay.printQueueMayHoldJobs;
    if (!readQueue && claimed.empty())
        return;
    CheckFailedPrimaries(context.routing, context.relay.printFailover);
    std::vector<QueuedJob> jobs = JobsToSend(context, readQueue, claimed);

    QueueDelivery delivery(context);
    OrderedSends sends(context, delivery);
    int left = 0;
    try {
        for (QueuedJob &job : jobs)
            left += sends.Deliver(job) ? 0 : 1;
    } catch (...) {
        try {
            delivery.Finish();
        } catch (const std::exception &error) {
            qCWarning(lcPrint).noquote() << "fila de impressão não pôde registrar os envios:"
                                         << QString::fromUtf8(error.what()).simplified();
        }
        throw;
    }
    delivery.Finish();
    const bool jobsLeft = left + delivery.AtPrinters() > 0;
    if (readQueue || jobsLeft)
        context.relay.printQueueMayHoldJobs = jobsLeft;
}

} // namespace vantro
