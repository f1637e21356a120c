/*
 * Routes a print buffer. Sends filters out destinations that take nothing. SendToDestination
 * frames alert lines and hands the buffer to the report viewer, a port or PrintToPrinter.
 * PrintToPrinter matches the printer name without regard to case and falls back to the default
 * printer with a warning.
 */
#include "print/dispatch.h"

#include "config/fixed_choices.h"
#include "print/alert_line.h"

namespace vantro {

PrintError::PrintError(const QString &message, bool mayHavePrinted)
    : std::runtime_error(message.toStdString()),
      mayHavePrinted_(mayHavePrinted)
{
}

bool Sends(const Destination &destination, Sender sender)
{
    const DestinationKind kind = destination.kind;
    // Kitchen to the kitchen monitor gives false; Bill to it gives true, as its text names a
    // printer; nowhere gives false for both.
    return !(sender == Sender::Kitchen && kind == DestinationKind::KitchenMonitor) && kind != DestinationKind::Nowhere;
}

Delivery SendToDestination(const Destination &destination, const PrintBuffer &buffer, Sender sender,
                           PrintSystem &printers, ReportViewer &viewer)
{
    Delivery delivery;
    if (!Sends(destination, sender))
        return delivery;
    // Checked after Sends, so a refused monitor or nowhere still returns an unsent delivery
    // without throwing.
    if (destination.Refused())
        throw PrintError(destination.refusal);
    delivery.sent = true;
    // Only an ESC/POS printer can print an alert line inverted; the rest frame it.
    PrintBuffer framed = buffer;
    framed.lines = AlertLinesFramed(buffer.lines);
    switch (destination.kind) {
    case DestinationKind::Viewer:
        viewer.Show(framed);
        break;
    case DestinationKind::Port:
        // Only the port's warning is kept; printer and job stay empty, as there is no job to
        // follow.
        delivery.warning =
            WriteToPort(*destination.port, destination.port->escPos ? buffer.lines : framed.lines).warning;
        break;
    default: // a printer, or the kitchen monitor's text naming one for the bill
        // The whole delivery is replaced by PrintToPrinter's, which sets sent itself.
        delivery = PrintToPrinter(printers, destination.text, framed.lines, buffer.fontFamily, buffer.fontSize);
    }
    return delivery;
}

Delivery PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                        int pointSize)
{
    Delivery delivery;
    delivery.sent = true;
    for (const QString &installed : printers.PrinterNames()) {
        // The first installed name equal to it, ignoring case, wins; no trimming is done.
        if (installed.compare(name, Qt::CaseInsensitive) == 0) {
            delivery.printer = installed;
            break;
        }
    }
    if (delivery.printer.isEmpty()) {
        delivery.printer = printers.DefaultPrinter();
        if (delivery.printer.isEmpty())
            throw PrintError(QStringLiteral("Impressora \"%1\" não encontrada e não há impressora padrão").arg(name));
        delivery.warning = QStringLiteral(
                               "Impressora \"%1\" não encontrada: cupom enviado para a impressora padrão \"%2\"")
                               .arg(name, delivery.printer);
    }
    // Print's exceptions pass through, and the delivery with any fallback warning is not returned
    // then.
    delivery.job = printers.Print(delivery.printer, lines, fontFamily, pointSize);
    return delivery;
}

void AppendFeedLines(const Routing &routing, PrintBuffer &buffer)
{
    // A count of zero or less adds nothing; each feed line is a single '.'.
    for (qint64 n = routing.feedLineCount; n > 0; --n)
        buffer.Add(QStringLiteral("."));
}

} // namespace vantro
