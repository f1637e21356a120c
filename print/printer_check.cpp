#include "print/printer_check.h"

#include "print/dispatch.h"
#include "print/port_device.h"
#include "print/printer_connection.h"
#include "print/printer_status.h"

#include <QFileInfo>
#include <cups/cups.h>

namespace vantro {

namespace {

PrinterCheck Down(const QString &state)
{
    return {false, state};
}

// Ready only when it answers the real-time status and then the in-order
// request too: one that answers the first and reads nothing more is stalled.
PrinterCheck CheckChannel(FdChannel &channel, bool escPos, QDeadlineTimer deadline)
{
    if (!escPos)
        return {};
    const PrinterStatus status = QueryStatus(channel, deadline);
    if (!status.answered)
        return Down(QStringLiteral("parada"));
    if (!status.failure.isEmpty())
        return Down(status.state);
    try {
        channel.Write(ProcessedQuery(), deadline);
    } catch (const PrintError &) {
        return Down(QStringLiteral("parada"));
    }
    if (!AwaitProcessed(channel, deadline))
        return Down(QStringLiteral("parada"));
    return {true, status.state};
}

PrinterCheck CheckPath(const PortPath &port, QDeadlineTimer deadline)
{
    const QFileInfo path(port.location);
    if (port.escPos && path.exists() && !path.isFile()) {
        try {
            OpenedDevice device = OpenPortDevice(port.location, true);
            return device.readable ? CheckChannel(device.channel, true, deadline) : PrinterCheck{};
        } catch (const PrintError &) {
            return Down(QStringLiteral("desligada"));
        }
    }
    const QFileInfo folder(path.absolutePath());
    if (!folder.isDir())
        return Down(QStringLiteral("desligada"));
    return folder.isWritable() ? PrinterCheck{} : Down(QStringLiteral("parada"));
}

// printer-state 5 is stopped; the reasons name what a person must fix. A
// printer name that CUPS does not know prints on the default printer.
PrinterCheck CheckCupsQueue(const QString &queue, bool orDefault)
{
    const QByteArray name = queue.toUtf8();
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
    cupsFreeDests(1, destination);
    if (reasons.contains("media-empty"))
        return Down(QStringLiteral("sem papel"));
    if (reasons.contains("door-open") || reasons.contains("cover-open"))
        return Down(QStringLiteral("tampa aberta"));
    if (reasons.contains("offline"))
        return Down(QStringLiteral("desligada"));
    if (stopped || reasons.contains("paused"))
        return Down(QStringLiteral("parada"));
    if (reasons.contains("media-low"))
        return {true, QStringLiteral("pouco papel")};
    return {};
}

PrinterCheck CheckPort(const PortPath &port, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    switch (port.kind) {
    case PortPath::Kind::Socket:
        try {
            FdChannel channel = ConnectToPrinter(port.location, port.port, port.Display(), deadline);
            return CheckChannel(channel, port.escPos.has_value(), deadline);
        } catch (const PrintError &) {
            return Down(QStringLiteral("desligada"));
        }
    case PortPath::Kind::Path:
        return CheckPath(port, deadline);
    case PortPath::Kind::CupsQueue:
        return CheckCupsQueue(port.location, false);
    }
    return {};
}

} // namespace

PrinterCheck CheckDestination(const Destination &destination, std::chrono::milliseconds limit)
{
    if (destination.Refused())
        return Down(QStringLiteral("parada"));
    switch (destination.kind) {
    case DestinationKind::Port:
        return CheckPort(*destination.port, limit);
    case DestinationKind::Printer:
        return CheckCupsQueue(destination.text, true);
    default:
        return {};
    }
}

} // namespace vantro
