#pragma once
// The print queue as the window shows it and the staff's actions on it:
// what waits per destination, dropping a destination's waiting jobs,
// reprinting its last one. Each runs in a transaction of its own.
#include "db/connection.h"
#include "print/printer_monitor.h"

#include <QString>
#include <vector>

namespace vantro {

// What the window shows per destination.
struct QueuedDestination {
    QString destination;
    QString portPath;
    int waiting = 0;
    QString lastError;    // the latest failure or warning, empty when none
    QString standsFor;    // a backup's: the primary it printed or waits for, when it does
    QString printerState; // "sem papel", "desligada", ... from the latest check; empty when ready
    QString confirmation; // "confirma impressão", "não confirma"; empty while unknown or for other printers
    bool hasLast = false; // a sent job is kept for a reprint
};
// With a monitor, each printer in trouble is listed with its state, also
// when nothing waits for it.
std::vector<QueuedDestination> PrintQueueSummary(Connection &main, const QByteArray &owner,
                                                 const PrinterMonitor *monitor = nullptr);
// Sets each listed destination's printer state and confirmation to those in
// states and lists each printer in trouble not listed yet.
void ApplyPrinterStates(std::vector<QueuedDestination> &queue, const PrinterStates &states);
// Drops the jobs waiting for one destination; returns how many.
int DiscardWaitingJobs(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath);
// Queues the last job sent to one destination again, marked as a reprint.
bool ReprintLastJob(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath);

} // namespace vantro
