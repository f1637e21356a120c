#pragma once
// The durable print queue (FILA_IMPRESSAO of the main database). A ticket or
// bill check is written into it inside the transaction that relays its items
// or marks its bill, and leaves it only once its destination has taken it: a
// port wrote and closed it, the viewer showed it, a printer's job printed.
// A ticket sent again after an attempt that may have put a copy out (bytes
// reached the port, a printer accepted the job, the program stopped while
// sending) carries a reprint line; one whose attempts sent nothing does not.
// While a selector's primary fails its tickets go to its backup.
// Written in relay/print_enqueue.cpp, sent by relay/print_delivery.cpp
// (one job at a time: relay/queue_delivery.h); what the window does with it
// is in relay/print_queue_window.h.
#include "print/dispatch.h"
#include "relay/cycle_context.h"

#include <optional>
#include <vector>

namespace vantro {

// Above the header of a ticket that may have come out before.
inline const QString ReprintLine = QStringLiteral("*** REIMPRESSAO ***");
// First on a ticket that a backup printer prints for its primary, named on the next line.
inline const QString BackupLine = QStringLiteral("*** IMPRESSORA RESERVA ***");

struct PrintJob {
    Sender sender = Sender::Kitchen;
    // The panel's selector it was made for: when the staff change that
    // selector (a printer replaced, a port corrected), waiting jobs follow.
    int selector = 0;
    Destination destination; // the selector's when the job was made
    QString orderNumber;
    QString table;
    PrintBuffer buffer;
};

// Writes the job with `inTransaction`, a statement on the main database in
// the transaction that relays the job's items or marks its bill; nothing for
// a destination that takes no tickets (the kitchen monitor, nowhere). It
// waits for the next delivery.
void EnqueuePrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job);

// A statement of the caller's that a job depends on: the job is queued only
// when the statement changes exactly one row, both in one transaction. Its
// text names its values :NAME (names other than the queue's columns), each
// value given with its SQL type.
struct PrintQueueGuard {
    struct Value {
        QString name;
        QString type;
        QVariant value;
    };
    QString update;
    std::vector<Value> values;
};

// Queues a job made outside the relay's cycle (by the kitchen display) for
// the relay named `owner`, which sends it at its next delivery: in one
// statement of its own, with the guard's when given. False when nothing was
// queued: the guard changed no row, or the destination takes no tickets.
bool EnqueuePrintJobFor(Connection &main, const QByteArray &owner, const PrintJob &job,
                        const std::optional<PrintQueueGuard> &guard = std::nullopt);

// A job queued claimed for the delivery right after its transaction commits:
// its row's id and what that delivery sends without reading the row again.
struct ClaimedPrintJob {
    int id = 0;
    PrintJob job;
    Destination target; // where the claim routed it: the selector's, or its backup
    QString standsFor;  // on the backup, the primary as the ticket names it
};
// The same, claimed in the same transaction, routed to the backup while its
// selector is failed over; the caller hands it to DeliverPrintQueue once the
// transaction has committed. Nothing is returned where nothing was queued or
// the destination is refused (the job waits with EnqueuePrintJob's rule).
std::optional<ClaimedPrintJob> EnqueueClaimedPrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job);

// Sends this relay's waiting jobs, oldest first per destination, and follows
// the printer jobs sent earlier. A destination that fails keeps its jobs, in
// order, for the next try; the others go on. A refused destination fails
// without a try, its jobs waiting with the reason. The queue is read only
// when jobs may wait from before; jobs just claimed are sent from the values
// given, in their place in that order.
void DeliverPrintQueue(CycleContext &context, const std::vector<ClaimedPrintJob> &claimed = {});

} // namespace vantro
