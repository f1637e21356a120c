/*
 * Tells whether a destination can print now, without sending a ticket. CheckDestination dispatches
 * on the destination kind, and ports split into socket, path and CUPS queue checks. A readable
 * ESC/POS port is asked through AskPrinter, so an idle check also learns or relearns the printer's
 * kind, and a port that cannot be opened or connected goes through PrinterUnreachable; the learned
 * kind is then added as confirmation text. Port errors thrown as PrintError become a PrinterCheck
 * with the first field false and a short state text instead of leaving the check.
 */
#include "print/printer_check.h"

#include "print/dispatch.h"
#include "print/port_device.h"
#include "print/printer_abilities.h"
#include "print/printer_connection.h"
#include "print/printer_status.h"

#include <QFileInfo>
#include <cups/cups.h>

namespace vantro {

namespace {

PrinterCheck Down(const QString &state)
{
    return {false, state, {}};
}

// A printer that answered the status before and is silent now is stalled;
// one that confirms must also answer the in-order request: one that answers
// the status and reads nothing more has stopped.
PrinterCheck CheckChannel(FdChannel &channel, const QString &port, std::chrono::milliseconds limit)
{
    // The extra GS r 1 below gets only what AskPrinter left of this deadline.
    const QDeadlineTimer deadline(limit);
    try {
        const PrinterAnswer answer = AskPrinter(channel, port, limit);
        if (answer.silent)
            return Down(QStringLiteral("parada"));
        if (!answer.status.failure.isEmpty())
            return Down(answer.status.state);
        if (answer.kind == PrinterKind::Confirms) {
            // Asked even when AskPrinter settled the kind without GS r 1: a printer that answers
            // the real-time status but stopped reading would otherwise look ready.
            channel.Write(ProcessedQuery(), deadline);
            if (!AwaitProcessed(channel, deadline))
                return Down(QStringLiteral("parada"));
        }
        return {true, answer.status.state, {}};
    } catch (const PrintError &) {
        return Down(QStringLiteral("parada"));
    }
}

// Off or unreachable: asked again what it confirms once it answers.
PrinterCheck Unreachable(const PortPath &port)
{
    PrinterUnreachable(port.Display());
    return Down(QStringLiteral("desligada"));
}

PrinterCheck CheckPath(const PortPath &port, std::chrono::milliseconds limit)
{
    const QFileInfo path(port.location);
    // Only an existing path that is not a regular file (a device or pipe) is opened; a plain file,
    // or one not yet created, is judged by its folder.
    if (port.escPos && path.exists() && !path.isFile()) {
        try {
            OpenedDevice device = OpenPortDevice(port.location, true);
            // A device that opened only for writing cannot answer, so nothing more is learned from
            // it.
            return device.readable ? CheckChannel(device.channel, port.Display(), limit) : PrinterCheck{};
        } catch (const PrintError &) {
            return Unreachable(port);
        }
    }
    const QFileInfo folder(path.absolutePath());
    if (!folder.isDir())
        return Down(QStringLiteral("desligada"));
    // A missing folder means the file cannot be created, reported as off; a folder without write
    // permission is reported as stopped.
    return folder.isWritable() ? PrinterCheck{} : Down(QStringLiteral("parada"));
}

// printer-state 5 is stopped; the reasons name what a person must fix. A
// printer name that CUPS does not know prints on the default printer.
PrinterCheck CheckCupsQueue(const QString &queue, bool orDefault)
{
    const QByteArray name = queue.toUtf8();
    // An empty name skips the named lookup, so with orDefault it goes straight to the default
    // destination.
    cups_dest_t *destination = name.isEmpty() ? nullptr
                                              : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!destination && orDefault)
        destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destination)
        return Down(QStringLiteral("desligada"));
    const auto option = [&](const char *key) {
        return QByteArray(cupsGetOption(key, destination->num_options, destination->options));
    };
    const QByteArray reasons = option("printer-state-reasons");
    const bool stopped = option("printer-state") == "5" || option("printer-is-accepting-jobs") == "false";
    // The option values were copied into QByteArray before the destination is freed.
    cupsFreeDests(1, destination);
    // The order sets priority: a queue reporting both media-empty and paused shows no paper.
    if (reasons.contains("media-empty"))
        return Down(QStringLiteral("sem papel"));
    if (reasons.contains("door-open") || reasons.contains("cover-open"))
        return Down(QStringLiteral("tampa aberta"));
    if (reasons.contains("offline"))
        return Down(QStringLiteral("desligada"));
    if (stopped || reasons.contains("paused"))
        return Down(QStringLiteral("parada"));
    // Low paper still prints, so the check is ready with a note.
    if (reasons.contains("media-low"))
        return {true, QStringLiteral("pouco papel"), {}};
    return {};
}

PrinterCheck CheckSocket(const PortPath &port, std::chrono::milliseconds limit)
{
    std::optional<FdChannel> channel;
    try {
        // Connecting gets its own limit and CheckChannel a fresh one, so a socket check can take
        // about twice limit.
        channel.emplace(ConnectToPrinter(port.location, port.port, port.Display(), QDeadlineTimer(limit)));
    } catch (const PrintError &) {
        return Unreachable(port);
    }
    // Without ESC/POS, a successful connection is all this check can learn.
    return port.escPos ? CheckChannel(*channel, port.Display(), limit) : PrinterCheck{};
}

PrinterCheck CheckPort(const PortPath &port, std::chrono::milliseconds limit)
{
    PrinterCheck check;
    switch (port.kind) {
    case PortPath::Kind::Socket:
        check = CheckSocket(port, limit);
        break;
    case PortPath::Kind::Path:
        check = CheckPath(port, limit);
        break;
    case PortPath::Kind::CupsQueue:
        // Returns at once: a queue has no learned kind to show, and a port naming a queue does not
        // fall back to the default printer.
        return CheckCupsQueue(port.location, false);
    }
    if (port.escPos)
        check.confirmation = ConfirmationText(KnownPrinterKind(port.Display()));
    return check;
}

} // namespace

PrinterCheck CheckDestination(const Destination &destination, std::chrono::milliseconds limit)
{
    // A refused destination is reported stopped before any port is touched.
    if (destination.Refused())
        return Down(QStringLiteral("parada"));
    switch (destination.kind) {
    case DestinationKind::Port:
        return CheckPort(*destination.port, limit);
    case DestinationKind::Printer:
        return CheckCupsQueue(destination.text, true);
    default:
        // Other destination kinds have nothing to check and get a default PrinterCheck.
        return {};
    }
}

} // namespace vantro
