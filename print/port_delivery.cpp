// Write to port: a ticket's bytes to a file, device, network printer or CUPS
// queue, one ticket at a time per port, each step bounded by the port's time-out.
#include "print/dispatch.h"

#include "config/port_path.h"
#include "config/text.h"
#include "config/text_codec.h"
#include "print/cups_job.h"
#include "print/escpos_stream.h"
#include "print/port_device.h"
#include "print/port_lock.h"
#include "print/print_log.h"
#include "print/printer_connection.h"
#include "print/printer_status.h"

namespace vantro {

namespace {

// A printer that ignores status queries is waited for this long before the
// ticket goes anyway.
constexpr std::chrono::milliseconds kStatusWait{1000};

QByteArray PlainTicket(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += EncodeAnsi(line) + "\r\n";
    return bytes;
}

// The printer's status first where it can answer: a ticket sent to a printer
// without paper would be lost. One that answers also says when it has
// processed the ticket: written, even acknowledged by TCP, is only in its
// buffers.
QString SendThrough(FdChannel &channel, bool answers, const PortPath &port, const QByteArray &bytes)
{
    QString warning;
    bool acknowledges = false;
    if (port.escPos && answers) {
        const PrinterStatus status = QueryStatus(channel, QDeadlineTimer(std::min(kStatusWait, port.timeout)));
        if (!status.failure.isEmpty())
            throw PrintError(QStringLiteral("%1 (%2)").arg(status.failure, port.Display()));
        warning = status.warning;
        acknowledges = status.answered;
    }
    const QDeadlineTimer deadline(port.timeout);
    const qint64 before = channel.Written();
    try {
        channel.Write(acknowledges ? bytes + ProcessedQuery() : bytes, deadline);
        if (acknowledges && !AwaitProcessed(channel, QDeadlineTimer(port.timeout)))
            throw PrintError(QStringLiteral("Impressora não confirmou o cupom (%1)").arg(port.Display()));
        channel.Finish(deadline); // nothing left unsent once the printer answered
    } catch (const PrintError &error) {
        if (channel.Written() == before)
            throw;
        throw PrintError(QString::fromUtf8(error.what()), true);
    }
    return warning;
}

QString Deliver(const PortPath &port, const QByteArray &bytes)
{
    switch (port.kind) {
    case PortPath::Kind::Socket: {
        FdChannel channel = ConnectToPrinter(port.location, port.port, port.Display(), QDeadlineTimer(port.timeout));
        return SendThrough(channel, true, port, bytes);
    }
    case PortPath::Kind::Path: {
        OpenedDevice device = OpenPortDevice(port.location, port.escPos.has_value());
        return SendThrough(device.channel, device.readable, port, bytes);
    }
    case PortPath::Kind::CupsQueue:
        SubmitCupsJob(port.location, bytes, kCupsRawFormat, port.timeout);
        break;
    }
    return {};
}

void NotDelivered(const QString &destination, qint64 size, const PrintError &error)
{
    qCWarning(lcPrint).noquote() << QStringLiteral("%1: %2 bytes não entregues: %3")
                                        .arg(destination)
                                        .arg(size)
                                        .arg(QString::fromUtf8(error.what()));
}

} // namespace

PortReport WriteToPort(const PortPath &port, const QStringList &lines)
{
    const QString destination = port.Display();
    qint64 size = 0;
    try {
        const QByteArray bytes = port.escPos ? EscPosTicket(lines, *port.escPos) : PlainTicket(lines);
        size = bytes.size();
        const std::unique_lock lock = LockPort(destination, port.timeout);
        if (!lock.owns_lock())
            throw PrintError(QStringLiteral("Impressora ocupada com outro cupom (%1)").arg(destination));
        const PortReport report{size, Deliver(port, bytes)};
        qCInfo(lcPrint).noquote() << QStringLiteral("%1: %2 bytes entregues%3")
                                         .arg(destination)
                                         .arg(size)
                                         .arg(report.warning.isEmpty() ? QString() : "; " + report.warning);
        return report;
    } catch (const PrintError &error) {
        NotDelivered(destination, size, error);
        throw;
    }
}

PortReport WriteToPort(const QString &path, const QStringList &lines)
{
    try {
        return WriteToPort(ParsePortPath(path), lines);
    } catch (const InvalidPortPath &error) {
        const PrintError refused(QString::fromUtf8(error.what()));
        NotDelivered(Excerpt(path), 0, refused);
        throw refused;
    }
}

} // namespace vantro
