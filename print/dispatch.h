#pragma once
// Delivers the print buffer to a print destination: a printer, a port path,
// the report viewer, the kitchen monitor or nowhere.
#include "config/routing.h"
#include "print/print_buffer.h"
#include "print/print_system.h"

#include <stdexcept>

namespace vantro {

// A destination that cannot be served: no printer, a bad port path, a failed job.
class PrintError : public std::runtime_error {
public:
    // mayHavePrinted: part of the ticket may have reached the printer before
    // the failure (bytes written, then the link broke), so a copy may exist.
    explicit PrintError(const QString &message, bool mayHavePrinted = false);
    bool MayHavePrinted() const { return mayHavePrinted_; }

private:
    bool mayHavePrinted_;
};

// The kitchen monitor takes kitchen tickets only; for the bill receipt its text
// names a printer.
enum class Sender { Kitchen, Bill };

// What a destination did with a ticket it took.
struct Delivery {
    bool sent = false; // false: the kitchen monitor or nowhere, nothing to send
    QString printer;   // the printer that took the job, when a printer did
    int job = 0;       // its job number, to follow until it prints
    QString warning;   // it went out, but a person should know something
};

// Nothing happens for the kitchen monitor (kitchen only) and nowhere.
// Throws PrintError when the destination does not take the ticket or was
// refused.
Delivery SendToDestination(const Destination &destination, const PrintBuffer &buffer, Sender sender,
                           PrintSystem &printers, ReportViewer &viewer);
// Whether a destination takes tickets at all (not the monitor or nowhere).
bool Sends(const Destination &destination, Sender sender);
// Name looked up without regard to case and untrimmed. A printer that is not
// installed sends the job to the default printer, with a warning that says
// so; without a default printer it is a failure.
Delivery PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                        int pointSize);
// What a port took: the bytes and what a person should look at although the
// ticket printed ("Pouco papel na impressora"; empty when nothing).
struct PortReport {
    qint64 bytes = 0;
    QString warning;
};

// Returns once the port has taken the whole ticket; throws PrintError with a
// plain message otherwise, never waiting past the port's time-outs. A path
// without options: open (truncate), Windows-1252 lines each followed by CR LF,
// close. socket://, cups:// and the ESC/POS options: see port_path.h. Safe
// from any thread; tickets for one port go one at a time.
PortReport WriteToPort(const PortPath &port, const QStringList &lines);
// The same for a port path as typed; one that does not parse is an error.
PortReport WriteToPort(const QString &path, const QStringList &lines);

// Appends the feed lines a kitchen ticket ends with.
void AppendFeedLines(const Routing &routing, PrintBuffer &buffer);

} // namespace vantro
