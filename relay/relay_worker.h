#pragma once
// The relay on a thread of its own: its own attachments to both databases,
// the poll timer, the new-order event, the poll cycle and the bill phase.
// Whoever shows the relay (the window, the service's log) hands it the
// print routing and asks for actions through queued calls; it answers with queued
// signals, so a slow or frozen server never holds the window.
#include "config/install_root.h"
#include "config/platform.h"
#include "config/routing.h"
#include "db/datasets.h"
#include "print/print_buffer.h"
#include "print/print_system.h"
#include "relay/bill_phase.h"
#include "relay/cycle_context.h"
#include "relay/phone_settings.h"
#include "relay/poll_cycle.h"
#include "relay/print_queue.h"
#include "relay/print_queue_window.h"
#include "relay/relay_health.h"
#include "relay/relay_state.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <optional>

namespace vantro {

class RelayWakeup;

// What a person sees of the relay, sent after every cycle and action.
struct RelayReport {
    RelayStatus status;
    std::vector<SetAsideOrder> setAside;
    std::vector<StrandedOrder> stranded; // orders that cannot go out as things stand
    QStringList missingObjects;          // "NAME: error" of the program's objects it could not make
    // Read again only when it may have changed (jobs were queued, waited or
    // were sent): nullopt leaves the last one shown.
    std::optional<std::vector<QueuedDestination>> printQueue;
    QString printQueueError; // the queue could not be read
};

struct RelayTiming {
    std::chrono::milliseconds firstPoll{2000};
    std::chrono::milliseconds pollInterval{5000};
};

struct RelaySetup {
    InstallRoot root;
    PrintSystem &printers;
    // Called on the relay's thread; it returns once the report was seen.
    ReportViewer &viewer;
    const Clock &clock;
    BillOptions bill;
    RelayTiming timing;
};

class RelayWorker final : public QObject {
    Q_OBJECT
public:
    // Attaches later, on its own thread, to the databases of main and
    // handheld with their login and connect time-out.
    RelayWorker(RelaySetup setup, const Connection &main, const Connection &handheld);
    ~RelayWorker() override;

    // From any thread: ends the database calls under way (shutting down
    // while a server does not answer).
    void CancelDatabaseCalls();

    // The rest runs on the relay's thread (queued calls from elsewhere;
    // checked in a debug build).
    // The first cycle (which attaches) comes after firstPoll, then one every
    // pollInterval and as soon as new work is announced.
    void StartRelaying();
    // Stops polling and the event; the thread may end after it.
    void StopRelaying();
    // Counts from the next cycle on: a cycle works with the routing it
    // started with. Each refused destination is logged once.
    void SetRouting(const vantro::Routing &routing);
    // A cycle as soon as the thread is free, unless one is running.
    void RunCycleSoon();
    void RetrySetAside(int index);
    void DiscardSetAside(int index);
    // Sends waiting tickets now.
    void SendQueueNow();
    void DiscardQueued(const QString &destination, const QString &portPath);
    void ReprintLast(const QString &destination, const QString &portPath);
    // A waiter permission or the promotion, chosen in the window.
    void WritePhoneSetting(vantro::PhoneSetting setting, bool on);

    // For tests: the databases this relay works on.
    Datasets &Databases() { return datasets_; }

signals:
    void Reported(const vantro::RelayReport &report);
    // Once per outage, at its first failure.
    void OutageBegan(const vantro::RelayStatus &status);
    // An action asked for could not be done; title and message for a person.
    void ActionFailed(const QString &title, const QString &message);
    void NothingToReprint();
    // After each WritePhoneSetting, stored or not.
    void PhoneSettingWritten(const vantro::PhoneSettingOutcome &outcome);
    // Kitchen display: the kitchen transaction that wrote new cards committed.
    void KitchenCardsCommitted();
    // The routing handed to SetRouting, for the kitchen display's stations.
    void RoutingTaken(const vantro::Routing &routing);
    // Emitted on the printer monitor's thread as soon as a printer's state
    // or what it confirms changed, whatever the cycle is doing: every watched
    // printer's latest check by PrinterMonitor::Key.
    void PrinterStatesChanged(const vantro::PrinterStates &states);

private:
    // The poll timer as the cycle sees it: it stops polling while it runs.
    struct Polling final : PollTimer {
        explicit Polling(RelayWorker &worker) : worker(worker) {}
        void Stop() override;
        void Start() override;
        RelayWorker &worker;
    };
    // Where the cycle tells its status: an outage's start as a signal; every
    // change the cycle logs itself.
    struct StatusSignals final : RelayStatusView {
        explicit StatusSignals(RelayWorker &worker) : worker(worker) {}
        void ShowRelayStatus(const RelayStatus &) override {}
        void AlertOutage(const RelayStatus &status) override { emit worker.OutageBegan(status); }
        RelayWorker &worker;
    };

    void RunCycle();
    void Report(bool readPrintQueue);
    template <typename Action>
    void Act(const QString &title, Action action);

    RelaySetup setup_;
    Datasets datasets_;
    Routing routing_;
    QSet<QString> loggedRefusals_;
    PrintBuffer buffer_;
    RelayState relay_;
    CycleContext context_;
    Polling polling_{*this};
    StatusSignals statusSignals_{*this};
    PollCycle cycle_;
    QTimer *firstPollTimer_;
    QTimer *pollTimer_;
    RelayWakeup *wakeup_;
    bool relaying_ = false;
};

} // namespace vantro

Q_DECLARE_METATYPE(vantro::RelayReport)
Q_DECLARE_METATYPE(vantro::RelayStatus)
Q_DECLARE_METATYPE(vantro::Routing)
