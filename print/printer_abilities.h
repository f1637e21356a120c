#pragma once
// What each two-way ESC/POS printer can answer: the real-time status query
// (DLE EOT) and the in-order one that it answers only once it has processed
// every byte before it (GS r 1). Many compatible printers answer the first
// and never the second. Learned by asking the printer, kept per port while
// the program runs, logged when learned or changed.
#include "print/printer_status.h"

#include <chrono>

namespace vantro {

enum class PrinterKind {
    Unknown,    // not asked yet
    NoStatus,   // has never answered the status: a ticket counts once written and closed
    StatusOnly, // answers the status, not GS r 1: a ticket counts once it answered the status after it
    Confirms,   // answers GS r 1: a ticket counts once it says it processed it
};

// As the print list and /saude show it: "confirma impressão", "não
// confirma"; empty while unknown.
QString ConfirmationText(PrinterKind kind);

// What a printer said when asked before a ticket or at an idle check.
struct PrinterAnswer {
    PrinterStatus status;
    PrinterKind kind = PrinterKind::Unknown; // Unknown only when the status reports a fault
    // It answered the status before, in this run, and now reads or answers
    // nothing: stalled, not a printer that never answers.
    bool silent = false;
};

// Asks the status and, the first time or when it is to be asked again,
// what the printer can answer: GS r 1, and when that stays unanswered the
// status once more, which a printer that still reads answers. Never waits
// much past limit; throws PrintError when the port fails.
PrinterAnswer AskPrinter(FdChannel &channel, const QString &port, std::chrono::milliseconds limit);

// The kind learned for a port (PortPath::Display), the latest one also while
// it is to be asked again.
PrinterKind KnownPrinterKind(const QString &port);
// The port was off or unreachable: what its printer confirms is asked again
// once it answers (another printer may stand there now). Whether it answers
// the status stays known: one that answered in this run and is silent now
// is stalled, and gets no ticket.
void PrinterUnreachable(const QString &port);
// A printer that confirms did or did not confirm a ticket: after two in a
// row without, it is asked again before any further copy goes to it.
void NoteConfirmation(const QString &port, bool confirmed);

} // namespace vantro
