/*
 * Implements the relay worker, which owns the relay state, the cycle context, the poll cycle and
 * two timers. A one-shot first-poll timer starts the wake-up, then the repeating poll timer, then
 * a first cycle. Every cycle goes through RunCycle, which runs the poll cycle, re-arms the wake-up
 * and emits a report. RunCycleSoon turns many requests into one cycle by stopping the poll timer
 * and queuing a single RunCycle. Actions asked for by the window run on this thread, turn thrown
 * errors into ActionFailed and end with a report.
 */
#include "relay/relay_worker.h"

#include "config/fixed_choices.h"
#include "config/worker_thread.h"
#include "print/print_log.h"
#include "relay/relay_log.h"
#include "relay/relay_wakeup.h"

namespace vantro {

RelayWorker::RelayWorker(RelaySetup setup, const Connection &main, const Connection &handheld)
    : setup_(std::move(setup)),
      relay_(RelayOwner(setup_.root.Root())),
      context_{datasets_, routing_, setup_.root, buffer_, setup_.printers, setup_.viewer, setup_.clock, relay_},
      cycle_(context_, polling_, statusSignals_),
      firstPollTimer_(new QTimer(this)),
      pollTimer_(new QTimer(this)),
      wakeup_(new RelayWakeup(
          datasets_, cycle_, [this] { RunCycleSoon(); }, this))
{
    // Registered so these types can be carried by queued signals and calls between threads.
    qRegisterMetaType<RelayReport>();
    qRegisterMetaType<RelayStatus>();
    qRegisterMetaType<PhoneSettingOutcome>();
    qRegisterMetaType<PrinterStates>();
    qRegisterMetaType<Routing>();
    relay_.onKitchenCardsCommitted = [this] { emit KitchenCardsCommitted(); };
    relay_.onPrinterStates = [this](const PrinterStates &states) { emit PrinterStatesChanged(states); };
    // Only copies the connection settings here; the attaching itself comes later, on the relay's
    // thread.
    datasets_.Logon.AttachLike(main);
    datasets_.LogonP.AttachLike(handheld);
    pollTimer_->setObjectName(QStringLiteral("pollTimer"));
    pollTimer_->setInterval(setup_.timing.pollInterval);
    firstPollTimer_->setSingleShot(true);
    firstPollTimer_->setInterval(setup_.timing.firstPoll);
    // When this fires, the poll timer has just been started, so the RunCycleSoon that follows
    // finds it active and queues the first cycle at once.
    connect(firstPollTimer_, &QTimer::timeout, this, [this] {
        wakeup_->Start();
        pollTimer_->start();
        RunCycleSoon();
    });
    cycle_.SetBillPhase([this] { RunBillPhase(context_, setup_.bill); });
    connect(pollTimer_, &QTimer::timeout, this, &RelayWorker::RunCycle);
}

// The wake-up is a child, deleted after the members: its event and
// watchdogs must not outlive the connections they use.
RelayWorker::~RelayWorker()
{
    wakeup_->Stop();
}

// Unlike the members below, this one has no AssertOwnThread check.
void RelayWorker::CancelDatabaseCalls()
{
    datasets_.Logon.Cancel();
    datasets_.LogonP.Cancel();
}

void RelayWorker::StartRelaying()
{
    AssertOwnThread(*this);
    relaying_ = true;
    firstPollTimer_->start();
}

void RelayWorker::StopRelaying()
{
    AssertOwnThread(*this);
    // Cleared first, so a RunCycle already queued returns at once and Polling::Start no longer
    // restarts the timer.
    relaying_ = false;
    firstPollTimer_->stop();
    pollTimer_->stop();
    wakeup_->Stop();
}

void RelayWorker::SetRouting(const Routing &routing)
{
    AssertOwnThread(*this);
    routing_ = routing;
    // Checked from now on, not from the first cycle: that may wait on a
    // database that does not answer.
    relay_.WatchPrinters(routing);
    for (const Destination &destination : routing.destinations) {
        // Keyed on the refusal text, so a refusal is logged once across all SetRouting calls, not
        // once per call.
        if (destination.Refused() && !loggedRefusals_.contains(destination.refusal)) {
            loggedRefusals_.insert(destination.refusal);
            qCWarning(lcPrint).noquote() << destination.refusal << "- seus cupons ficam na fila";
        }
    }
    emit RoutingTaken(routing);
}

void RelayWorker::RunCycleSoon()
{
    AssertOwnThread(*this);
    // Stopping the timer means no tick can start a second cycle before the queued one runs; the
    // cycle's Polling::Start turns the timer back on.
    if (!pollTimer_->isActive())
        return; // a cycle is running, or polling has not started or has ended
    pollTimer_->stop();
    // A zero delay runs the cycle once control returns to the event loop, after the calls already
    // queued.
    QTimer::singleShot(0, this, &RelayWorker::RunCycle);
}

void RelayWorker::RunCycle()
{
    if (!relaying_)
        return; // stopped meanwhile
    // Sampled before Run, so a flag that was set when the cycle began still causes a queue read
    // even if the cycle changes it.
    const bool queueMayHaveChanged = relay_.printQueueMayHoldJobs;
    cycle_.Run();
    // Rearm does nothing while the cycle's status is failing.
    wakeup_->Rearm();
    // Reads the flag and resets it, so each change causes a single queue read. For example, if one
    // cycle queues a ticket, that cycle's report reads the queue; the next cycle, with no change,
    // leaves the flag false and skips the read.
    const bool queueChanged = std::exchange(relay_.printQueueChanged, false);
    Report(queueChanged || queueMayHaveChanged || relay_.printQueueMayHoldJobs);
}

void RelayWorker::Report(bool readPrintQueue)
{
    RelayReport report;
    report.status = cycle_.Status();
    report.setAside = relay_.setAside.Orders();
    report.stranded = relay_.stranded.Orders();
    report.missingObjects = relay_.missingObjects;
    // During an outage the queue stays as last shown: reading it would only
    // wait for the same dead server again.
    if (readPrintQueue && !report.status.failing) {
        try {
            report.printQueue = PrintQueueSummary(datasets_.Logon, relay_.owner, &relay_.printerMonitor);
        } catch (const std::exception &error) {
            // The error goes out in the report while printQueue stays nullopt, so the window keeps
            // the last queue it showed.
            report.printQueueError = QString::fromUtf8(error.what()).simplified();
            qCWarning(relayLog).noquote() << "fila de impressão não pôde ser lida:" << report.printQueueError;
        }
    }
    emit Reported(report);
}

template <typename Action>
void RelayWorker::Act(const QString &title, Action action)
{
    try {
        action();
    } catch (const std::exception &error) {
        qCWarning(relayLog).noquote() << title << "falhou:" << QString::fromUtf8(error.what()).simplified();
        emit ActionFailed(title, QString::fromUtf8(error.what()));
    }
    // Runs whether the action succeeded or threw, and always reads the queue.
    Report(true);
}

void RelayWorker::RetrySetAside(int index)
{
    AssertOwnThread(*this);
    relay_.setAside.Retry(index);
    // No queue read: a retry only drops the order from the list, and the cycle asked for next
    // reports what changed.
    Report(false);
    RunCycleSoon();
}

void RelayWorker::DiscardSetAside(int index)
{
    AssertOwnThread(*this);
    Act(QStringLiteral("Descartar pedido"), [this, index] { relay_.setAside.Discard(index, datasets_.LogonP); });
}

void RelayWorker::SendQueueNow()
{
    AssertOwnThread(*this);
    // Makes the next RunCycle read the queue in its report, whatever the cycle finds.
    relay_.printQueueMayHoldJobs = true;
    RunCycleSoon();
}

void RelayWorker::DiscardQueued(const QString &destination, const QString &portPath)
{
    AssertOwnThread(*this);
    Act(QStringLiteral("Descartar cupons"),
        [&] { DiscardWaitingJobs(datasets_.Logon, relay_.owner, destination, portPath); });
}

void RelayWorker::ReprintLast(const QString &destination, const QString &portPath)
{
    AssertOwnThread(*this);
    Act(QStringLiteral("Reimprimir"), [&] {
        // A false result means there was no job to reprint; it is not an error, so
        // NothingToReprint is emitted rather than ActionFailed.
        if (!ReprintLastJob(datasets_.Logon, relay_.owner, destination, portPath))
            emit NothingToReprint();
    });
    // Runs even when the reprint failed, so a reprinted job goes out without waiting for the poll
    // timer.
    SendQueueNow();
}

void RelayWorker::WritePhoneSetting(PhoneSetting setting, bool on)
{
    AssertOwnThread(*this);
    // held stays empty unless the re-read after a failed write succeeds.
    PhoneSettingOutcome outcome{setting, on, {}, {}};
    try {
        StorePhoneSetting(datasets_.LogonP, setting, on);
        qCInfo(relayLog).noquote() << PhoneSettingColumn(setting) << "gravado:" << FlagText(on);
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
        qCWarning(relayLog).noquote() << PhoneSettingColumn(setting)
                                      << "não pôde ser gravado:" << outcome.error.simplified();
        // A cancelled call loses the link: the next cycle checks it first.
        cycle_.RecoverBeforeNextCycle();
        try {
            outcome.held = ReadPhoneSetting(datasets_.LogonP, setting);
        } catch (const std::exception &) {
            // the window falls back to what it last knew stored
        }
    }
    emit PhoneSettingWritten(outcome);
}

void RelayWorker::Polling::Stop()
{
    worker.pollTimer_->stop();
}

void RelayWorker::Polling::Start()
{
    // Guarded so a cycle that ends after StopRelaying does not restart polling.
    if (worker.relaying_)
        worker.pollTimer_->start();
}

} // namespace vantro
