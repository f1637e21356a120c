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
#include "print/printer_abilities.h"
#include "print/printer_connection.h"
#include "print/printer_status.h"

namespace vantro {

namespace {

// A printer is given this long to answer the status (and, the first time,
// to say what it can answer) before a ticket.
constexpr std::chrono::milliseconds kAskLimit{2000};

QByteArray PlainTicket(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += EncodeAnsi(line) + "\r\n";
    return bytes;
}

// What follows the ticket so the printer can say it has it: written, even
// acknowledged by TCP, is only in its buffers. One that confirms answers GS
// r 1 once it has processed the ticket; one that answers the status only
// answers it once it has read the ticket.
QByteArray AfterTicket(PrinterKind kind)
{
    switch (kind) {
    case PrinterKind::Confirms:
        return ProcessedQuery();
    case PrinterKind::StatusOnly:
        return StatusQuery(1);
    default:
        return {};
    }
}

// Throws the reason when the printer has not got the whole ticket.
void AwaitTicketTaken(FdChannel &channel, PrinterKind kind, const PortPath &port)
{
    const QString name = port.Display();
    if (kind == PrinterKind::Confirms) {
        const bool confirmed = AwaitProcessed(channel, QDeadlineTimer(port.timeout));
        NoteConfirmation(name, confirmed);
        if (!confirmed)
            throw PrintError(QStringLiteral("Impressora não confirmou o cupom (%1)").arg(name));
    } else if (kind == PrinterKind::StatusOnly && !AwaitStatus(channel, QDeadlineTimer(port.timeout))) {
        throw PrintError(QStringLiteral("Impressora não respondeu depois do cupom (%1)").arg(name));
    }
}

// The printer's status first where it can answer: a ticket sent to a printer
// without paper would be lost, and one sent to a printer that answered before
// and is silent now would sit in its buffers. Nothing of the ticket is
// written before that; a failure after the first byte may have printed it.
QString SendThrough(FdChannel &channel, bool answers, const PortPath &port, const QByteArray &bytes)
{
    PrinterAnswer answer;
    answer.kind = PrinterKind::NoStatus;
    if (port.escPos && answers) {
        answer = AskPrinter(channel, port.Display(), std::min(kAskLimit, port.timeout));
        if (answer.silent)
            throw PrintError(QStringLiteral("Impressora não responde (%1)").arg(port.Display()));
        if (!answer.status.failure.isEmpty())
            throw PrintError(QStringLiteral("%1 (%2)").arg(answer.status.failure, port.Display()));
    }
    const QDeadlineTimer deadline(port.timeout);
    const qint64 before = channel.Written();
    try {
        channel.Write(bytes + AfterTicket(answer.kind), deadline);
        AwaitTicketTaken(channel, answer.kind, port);
        channel.Finish(deadline); // nothing left unsent once the printer answered
    } catch (const PrintError &error) {
        if (channel.Written() == before)
            throw;
        throw PrintError(QString::fromUtf8(error.what()), true);
    }
    return answer.status.warning;
}

QString Deliver(const PortPath &port, const QByteArray &bytes)
{
    switch (port.kind) {
    case PortPath::Kind::Socket: {
        std::optional<FdChannel> channel;
        try {
            channel.emplace(ConnectToPrinter(port.location, port.port, port.Display(), QDeadlineTimer(port.timeout)));
        } catch (const PrintError &) {
            PrinterUnreachable(port.Display());
            throw;
        }
        return SendThrough(*channel, true, port, bytes);
    }
    case PortPath::Kind::Path: {
        std::optional<OpenedDevice> device;
        try {
            device.emplace(OpenPortDevice(port.location, port.escPos.has_value()));
        } catch (const PrintError &) {
            PrinterUnreachable(port.Display());
            throw;
        }
        return SendThrough(device->channel, device->readable, port, bytes);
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
