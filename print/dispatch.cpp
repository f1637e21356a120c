#include "print/dispatch.h"

#include "config/line_file.h"

#include <algorithm>

namespace vantro {

namespace {

const QString MonitorCozinha = QStringLiteral("Monitor Cozinha");
const QString Visualizar = QStringLiteral("Visualizar");
const QString NaoImprimir = QStringLiteral("Nao Imprimir");
const QString InformarPorta = QStringLiteral("Informar Porta");

// Kitchen selectors: index into the panel's selector and port arrays (0 is the bill's).
int SlotSelector(int slot)
{
    Q_ASSERT(slot >= 1 && slot <= 5);
    return slot == 5 ? 1 : slot;
}

// A ticket lost at one destination must not keep it from the next one.
void SendGuarded(const QString &destination, const QString &portPath, const PrintBuffer &buffer, PrintSystem &printers,
                 ReportViewer &viewer)
{
    try {
        SendToDestination(destination, portPath, buffer, Sender::Kitchen, printers, viewer);
    } catch (...) {
    }
}

} // namespace

PrintError::PrintError(const QString &message) : std::runtime_error(message.toStdString()) {}

void SendToDestination(const QString &destination, const QString &portPath, const PrintBuffer &buffer, Sender sender,
                       PrintSystem &printers, ReportViewer &viewer)
{
    const QString trimmed = Trimmed(destination);
    if (sender == Sender::Kitchen && trimmed == MonitorCozinha)
        return;
    if (trimmed == Visualizar) {
        viewer.Show(buffer);
        return;
    }
    if (trimmed == NaoImprimir)
        return;
    if (destination == InformarPorta) {
        WriteToPort(portPath, buffer.lines);
        return;
    }
    PrintToPrinter(printers, destination, buffer.lines, buffer.fontFamily, buffer.fontSize);
}

void PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                    int pointSize)
{
    QString chosen;
    for (const QString &installed : printers.PrinterNames()) {
        if (installed.compare(name, Qt::CaseInsensitive) == 0) {
            chosen = installed;
            break;
        }
    }
    if (chosen.isEmpty())
        chosen = printers.DefaultPrinter();
    if (chosen.isEmpty())
        throw PrintError(QStringLiteral("Nenhuma impressora padrão instalada (impressora \"%1\")").arg(name));
    printers.Print(chosen, lines, fontFamily, pointSize);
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

QString SlotFirstDestination(int slot, const PanelSettings &settings)
{
    return slot == 0 ? NaoImprimir : settings.destinations[SlotSelector(slot)];
}

QString SlotFirstPortPath(int slot, const PanelSettings &settings)
{
    return slot == 0 ? QString() : settings.portPaths[SlotSelector(slot)];
}

void SendKitchenTicket(int slot, const QString &firstDestination, const PanelSettings &settings, PrintBuffer &buffer,
                       PrintSystem &printers, ReportViewer &viewer)
{
    for (qint64 n = FeedLineCount(settings.feedLines); n > 0; --n)
        buffer.Add(QStringLiteral("."));
    SendGuarded(firstDestination, SlotFirstPortPath(slot, settings), buffer, printers, viewer);
    if (slot == 5)
        SendGuarded(settings.destinations[2], settings.portPaths[2], buffer, printers, viewer);
}

} // namespace vantro
