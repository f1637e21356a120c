#pragma once
// Delivers the print buffer to a print destination: a printer, a port path,
// the report viewer, the kitchen monitor or nowhere.
#include "config/panel_settings.h"
#include "print/print_buffer.h"
#include "print/print_system.h"

#include <stdexcept>

namespace vantro {

// A destination that cannot be served: no printer, a bad port path, a failed job.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &message);
};

// The kitchen tests "Monitor Cozinha"; for the bill receipt it is a printer name.
enum class Sender { Kitchen, Bill };

// Unguarded: errors propagate to the caller.
void SendToDestination(const QString &destination, const QString &portPath, const PrintBuffer &buffer, Sender sender,
                       PrintSystem &printers, ReportViewer &viewer);
// Name looked up without regard to case and untrimmed; the default printer otherwise.
void PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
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
// close. socket://, cups:// and the ESC/POS options: see port_path.h. An empty
// path or one longer than 259 characters is an error. Safe from any thread;
// tickets for one port go one at a time.
PortReport WriteToPort(const QString &path, const QStringList &lines);

// Lines "." after a kitchen ticket for the feed-line text: N + 1 for a whole
// number N >= 0, none when negative, 5 when not a whole number.
qint64 FeedLineCount(const QString &feedLines);

// Text of a kitchen slot's first destination: slot 0 "Nao Imprimir",
// 1..4 ComboBox2..ComboBox5, 5 ComboBox2.
QString SlotFirstDestination(int slot, const PanelSettings &settings);
// Port path paired with the selector of that first destination (none for slot 0).
QString SlotFirstPortPath(int slot, const PanelSettings &settings);
// Feed lines, then the slot's destinations, each guarded on its own. The first
// destination is the text read when the slot's turn began; slot 5's second
// (ComboBox3) is read now.
void SendKitchenTicket(int slot, const QString &firstDestination, const PanelSettings &settings, PrintBuffer &buffer,
                       PrintSystem &printers, ReportViewer &viewer);

} // namespace vantro
