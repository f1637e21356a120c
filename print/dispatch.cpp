#include "print/dispatch.h"

#include "config/fixed_choices.h"
#include "config/text.h"

#include <algorithm>

namespace vantro {

PrintError::PrintError(const QString &message) : std::runtime_error(message.toStdString()) {}

bool Sends(const QString &destination, Sender sender)
{
    const DestinationKind kind = KindOf(destination);
    return !(sender == Sender::Kitchen && kind == DestinationKind::KitchenMonitor) && kind != DestinationKind::Nowhere;
}

Delivery SendToDestination(const QString &destination, const QString &portPath, const PrintBuffer &buffer,
                           Sender sender, PrintSystem &printers, ReportViewer &viewer)
{
    Delivery delivery;
    if (!Sends(destination, sender))
        return delivery;
    delivery.sent = true;
    switch (KindOf(destination)) {
    case DestinationKind::Viewer:
        viewer.Show(buffer);
        break;
    case DestinationKind::Port:
        delivery.warning = WriteToPort(portPath, buffer.lines).warning;
        break;
    default: // a printer, or the kitchen monitor's text naming one for the bill
        delivery = PrintToPrinter(printers, destination, buffer.lines, buffer.fontFamily, buffer.fontSize);
    }
    return delivery;
}

Delivery PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                        int pointSize)
{
    Delivery delivery;
    delivery.sent = true;
    for (const QString &installed : printers.PrinterNames()) {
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
    delivery.job = printers.Print(delivery.printer, lines, fontFamily, pointSize);
    return delivery;
}

qint64 FeedLineCount(const QString &feedLines)
{
    const std::optional<int> count = WholeNumber(feedLines);
    if (!count)
        return 5;
    // A mistyped huge count would exhaust memory and paper; no printer needs
    // more than a page of feed.
    constexpr qint64 kMostFeedLines = 1000;
    return *count < 0 ? 0 : std::min(qint64(*count) + 1, kMostFeedLines);
}

void AppendFeedLines(const PanelSettings &settings, PrintBuffer &buffer)
{
    for (qint64 n = FeedLineCount(settings.feedLines); n > 0; --n)
        buffer.Add(QStringLiteral("."));
}

} // namespace vantro
