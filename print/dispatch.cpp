#include "print/dispatch.h"

#include "config/line_file.h"

#include <algorithm>

namespace vantro {

namespace {

const QString MonitorCozinha = QStringLiteral("Monitor Cozinha");
const QString Visualizar = QStringLiteral("Visualizar");
const QString NaoImprimir = QStringLiteral("Nao Imprimir");
const QString InformarPorta = QStringLiteral("Informar Porta");

} // namespace

PrintError::PrintError(const QString &message) : std::runtime_error(message.toStdString()) {}

bool Sends(const QString &destination, Sender sender)
{
    const QString trimmed = Trimmed(destination);
    return !(sender == Sender::Kitchen && trimmed == MonitorCozinha) && trimmed != NaoImprimir;
}

Delivery SendToDestination(const QString &destination, const QString &portPath, const PrintBuffer &buffer, Sender sender,
                           PrintSystem &printers, ReportViewer &viewer)
{
    if (!Sends(destination, sender))
        return {};
    if (Trimmed(destination) == Visualizar) {
        viewer.Show(buffer);
        return {true};
    }
    if (destination == InformarPorta)
        return {true, {}, 0, WriteToPort(portPath, buffer.lines).warning};
    return PrintToPrinter(printers, destination, buffer.lines, buffer.fontFamily, buffer.fontSize);
}

Delivery PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                        int pointSize)
{
    Delivery delivery{true};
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
        delivery.warning = QStringLiteral("Impressora \"%1\" não encontrada: cupom enviado para a impressora padrão \"%2\"")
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

int SlotFirstSelector(int slot)
{
    Q_ASSERT(slot >= 0 && slot <= 5);
    return slot == 0 ? -1 : slot == 5 ? 1 : slot;
}

QString SlotFirstDestination(int slot, const PanelSettings &settings)
{
    return slot == 0 ? NaoImprimir : settings.destinations[SlotFirstSelector(slot)];
}

QString SlotFirstPortPath(int slot, const PanelSettings &settings)
{
    return slot == 0 ? QString() : settings.portPaths[SlotFirstSelector(slot)];
}

void AppendFeedLines(const PanelSettings &settings, PrintBuffer &buffer)
{
    for (qint64 n = FeedLineCount(settings.feedLines); n > 0; --n)
        buffer.Add(QStringLiteral("."));
}

} // namespace vantro
