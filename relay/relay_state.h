#pragma once
// What the relay keeps from one cycle to the next, besides the databases and
// the order counter: its name in limbo transactions, the groups set aside,
// the orders that cannot go out, the program's objects it could not make,
// the widths of the back office's text columns, a hook at each step; and,
// apart, what the printer monitor's thread reaches (docs/threads.md).
#include "config/allergy_words.h"
#include "config/routing.h"
#include "display/store/card_rows.h"
#include "print/printer_monitor.h"
#include "relay/print_failover.h"
#include "relay/set_aside.h"
#include "relay/stranded_orders.h"

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <functional>
#include <optional>

namespace vantro {

// Points of one ticket group at which a test may interrupt the relay.
enum class RelayStep {
    GroupClaimed, // the group's rows are read and locked
    BeforeCopy,   // an item's monitor rows are written, its copy not yet
    CopyWritten,  // an item is copied, not yet marked
    Prepared,     // the kitchen phase between its two commit phases
    Committed,    // both databases committed, tickets not yet sent
    TicketSent,   // a destination took a queued job, not yet marked as sent
};

// What other threads reach of the relay's state: the printer monitor runs
// its checks on a thread of its own and, when a printer changed, raises the
// flag and calls onPrinterStates there. Atomics, and a callback set before
// the printers are watched.
struct RelayShared {
    RelayShared()
    {
        printerMonitor.OnChange([this] {
            printQueueMayHoldJobs = true; // a printer's new state is read again with the print queue
            if (onPrinterStates)
                onPrinterStates(printerMonitor.States());
        });
    }

    // The print queue may hold this relay's jobs: true at start, after a job
    // is queued, and while jobs wait or print; the window sets it to have a
    // job sent now, a printer's change to have the list read again.
    std::atomic<bool> printQueueMayHoldJobs = true;
    // Called on the printer monitor's thread with every printer's state
    // (PrinterMonitor::States) after one changed; set before WatchPrinters.
    std::function<void(const PrinterStates &)> onPrinterStates;
    // The printers in use, checked while idle. Last, so it stops first.
    PrinterMonitor printerMonitor;

    // Watches the routing's printers, backups included, from now on.
    void WatchPrinters(const Routing &routing);
};

// What the relay's thread alone keeps from one cycle to the next.
struct RelayOwn {
    // Begins the description of every transaction this relay prepares;
    // recovery resolves only limbo transactions that carry it.
    QByteArray owner;
    // How long a group waits for a row another relay or client holds
    // before it leaves the group to a later cycle.
    int lockTimeoutSeconds = 1;
    SetAsideOrders setAside;
    StrandedOrders stranded;
    // "NAME: error" of each of the program's own objects missing at the
    // latest attach.
    QStringList missingObjects;
    // Character widths of the copy's text columns ("MESA.NOMEP"), read once
    // per attach; nullopt until read.
    std::optional<QHash<QString, int>> columnWidths;
    std::function<void(RelayStep)> onStep;
    // The queue's rows changed since the window's list was last read.
    bool printQueueChanged = true;
    // Which selectors send to their backup printer.
    PrintFailover printFailover;
    // Kitchen display: called once a kitchen transaction that wrote cards
    // commits, with those cards as stored; with none after limbo recovery
    // committed what may hold cards. Its tables are missing: no cards are
    // written.
    std::function<void(const std::vector<StoredCard> &)> onKitchenCardsCommitted;
    bool kitchenCardsMissing = false;
    // Bares/Alergias.ini, read again when it changes.
    AllergyWordsFile allergyWords;
    // Rows marked as relayed may await their delete: at start (an earlier run
    // may have left some), after a cycle marked rows, while a delete fails.
    bool marksToDelete = true;

    void Step(RelayStep step) const
    {
        if (onStep)
            onStep(step);
    }
};

// Both parts, as a cycle works with them.
struct RelayState : RelayOwn, RelayShared {
    explicit RelayState(QByteArray owner = {}) { this->owner = std::move(owner); }
};

// "vantro-relay HOST ROOT": the same installation on the same machine after a
// restart, and nobody else.
QByteArray RelayOwner(const QString &installRoot);

} // namespace vantro
