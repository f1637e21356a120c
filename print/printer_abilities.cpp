/*
 * Keeps, per port, what each printer was learned to answer, and runs the questions that learn it.
 * AskPrinter asks the status, then reads the shared table to decide whether the kind is settled or
 * must be probed with GS r 1 and, when that stays unanswered, the status again. Learn records the
 * result and clears the retry state. PrinterUnreachable and NoteConfirmation set askAgain, so the
 * next AskPrinter for that port probes again. Every access to the table holds learnedMutex, and
 * entries are never removed.
 */
#include "print/printer_abilities.h"

#include "print/fd_channel.h"
#include "print/print_log.h"

#include <QHash>

#include <mutex>

namespace vantro {

namespace {

struct Learned {
    PrinterKind kind = PrinterKind::Unknown; // the latest learned, shown while asked again
    bool askAgain = false;
    bool answeredStatus = false; // at least once in this run
    // Tickets left unconfirmed since the last confirmation or Learn; NoteConfirmation restarts it
    // once it reaches 2.
    int unconfirmedInRow = 0;
};

std::mutex learnedMutex;
QHash<QString, Learned> learned; // by port

QString LearnedText(PrinterKind kind)
{
    switch (kind) {
    case PrinterKind::Confirms:
        return QStringLiteral("confirma impressão: cupom entregue quando ela o confirma");
    case PrinterKind::StatusOnly:
        return QStringLiteral("não confirma impressão, responde ao status: cupom entregue quando ela responde "
                              "ao status depois dele");
    case PrinterKind::NoStatus:
        return QStringLiteral("não responde ao status: cupom entregue quando escrito");
    case PrinterKind::Unknown:
        break;
    }
    return {};
}

void Learn(const QString &port, PrinterKind kind)
{
    const std::lock_guard lock(learnedMutex);
    Learned &printer = learned[port];
    // Logged only on a change, so learning the same kind again after askAgain stays quiet.
    if (printer.kind != kind)
        qCInfo(lcPrint).noquote() << QStringLiteral("%1: %2").arg(port, LearnedText(kind));
    printer.kind = kind;
    printer.askAgain = false;
    printer.unconfirmedInRow = 0;
}

// Notes a status answer; the printer as known before it.
Learned Answered(const QString &port)
{
    const std::lock_guard lock(learnedMutex);
    Learned &printer = learned[port];
    // Copied before the flag is set, so the caller sees the state that earlier asks left.
    const Learned before = printer;
    printer.answeredStatus = true;
    return before;
}

Learned Known(const QString &port)
{
    const std::lock_guard lock(learnedMutex);
    // value() gives a default Learned (Unknown, never answered) for an unseen port without adding
    // an entry.
    return learned.value(port);
}

} // namespace

QString ConfirmationText(PrinterKind kind)
{
    switch (kind) {
    case PrinterKind::Confirms:
        return QStringLiteral("confirma impressão");
    case PrinterKind::StatusOnly:
    case PrinterKind::NoStatus:
        return QStringLiteral("não confirma");
    case PrinterKind::Unknown:
        break;
    }
    return {};
}

PrinterAnswer AskPrinter(FdChannel &channel, const QString &port, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    PrinterAnswer answer;
    // Half the limit goes to the first status, leaving the rest of deadline for the GS r 1 probe
    // and the second status query.
    answer.status = QueryStatus(channel, QDeadlineTimer(limit / 2));
    if (!answer.status.answered) {
        const Learned known = Known(port);
        answer.kind = known.kind;
        // Silence from a port that answered earlier in this run means stalled, and the kind stays
        // as last learned; a port that never answered is learned as NoStatus.
        answer.silent = known.answeredStatus;
        if (!answer.silent) {
            Learn(port, PrinterKind::NoStatus);
            answer.kind = PrinterKind::NoStatus;
        }
        return answer;
    }
    const Learned known = Answered(port);
    answer.kind = known.kind;
    // Example: a port learned as Confirms with askAgain false returns here at once; the same port
    // after PrinterUnreachable, or one still Unknown or NoStatus, is probed again.
    const bool settled = !known.askAgain
                         && (known.kind == PrinterKind::Confirms || known.kind == PrinterKind::StatusOnly);
    // A printer in trouble may not process GS r 1: asked once it is ready.
    if (settled || !answer.status.failure.isEmpty())
        return answer;
    channel.Write(ProcessedQuery(), deadline);
    // GS r 1 gets half of what remains, so the fallback status query keeps the other half.
    if (AwaitProcessed(channel, QDeadlineTimer(deadline.remainingTime() / 2))) {
        answer.kind = PrinterKind::Confirms;
    } else {
        // Real-time: answered on arrival by a printer that still reads.
        channel.Write(StatusQuery(1), deadline);
        if (!AwaitStatus(channel, deadline)) {
            // Returned without Learn, so the kind and askAgain stay as they were and the next ask
            // probes again.
            answer.silent = true;
            return answer;
        }
        answer.kind = PrinterKind::StatusOnly;
    }
    Learn(port, answer.kind);
    return answer;
}

PrinterKind KnownPrinterKind(const QString &port)
{
    return Known(port).kind;
}

void PrinterUnreachable(const QString &port)
{
    const std::lock_guard lock(learnedMutex);
    // find rather than operator[]: a port never learned gets no entry, and its Unknown kind makes
    // it probed anyway.
    const auto printer = learned.find(port);
    if (printer != learned.end())
        printer->askAgain = true;
}

void NoteConfirmation(const QString &port, bool confirmed)
{
    const std::lock_guard lock(learnedMutex);
    Learned &printer = learned[port];
    // Example: false then false gives 1, then 2, which sets askAgain and restarts the count; a
    // true in between resets it to 0.
    printer.unconfirmedInRow = confirmed ? 0 : printer.unconfirmedInRow + 1;
    if (printer.unconfirmedInRow < 2)
        return;
    printer.unconfirmedInRow = 0;
    printer.askAgain = true;
    qCWarning(lcPrint).noquote()
        << QStringLiteral("%1: não confirmou dois cupons seguidos: antes de outra cópia será perguntada de novo "
                          "se confirma")
               .arg(port);
}

} // namespace vantro
