/*
 * Builds the ESC/POS real-time and processed status queries and reads their one-byte answers from
 * an FdChannel. It turns up to four answers into a failure, a warning and a short state.
 * QueryStatus asks DLE EOT 1 to 4 in order and stops at the first query left unanswered.
 * InterpretStatus reads only the answers that came.
 */
#include "print/printer_status.h"

#include "print/fd_channel.h"

namespace vantro {

namespace {

// query is 1-based. A query with no answer reads as all bits clear, so a printer that went silent
// reports nothing for the rest.
bool Bit(const QByteArray &answers, int query, int mask)
{
    return answers.size() >= query && (static_cast<unsigned char>(answers[query - 1]) & mask) != 0;
}

} // namespace

QByteArray StatusQuery(int n)
{
    return QByteArray("\x10\x04") + char(n);
}

bool IsStatusAnswer(char byte)
{
    return (static_cast<unsigned char>(byte) & 0x93) == 0x12;
}

PrinterStatus InterpretStatus(const QByteArray &answers)
{
    // Failures are tested in a fixed order and only the first match is kept. A cover-open printer
    // that is also out of paper reports only the cover.
    PrinterStatus status;
    status.answered = !answers.isEmpty();
    if (Bit(answers, 2, 0x04)) {
        status.failure = QStringLiteral("Tampa da impressora aberta");
        status.state = QStringLiteral("tampa aberta");
    } else if (Bit(answers, 4, 0x60) || Bit(answers, 2, 0x20)) {
        status.failure = QStringLiteral("Impressora sem papel");
        status.state = QStringLiteral("sem papel");
    } else if (Bit(answers, 3, 0x08)) {
        status.failure = QStringLiteral("Guilhotina da impressora travada");
    } else if (Bit(answers, 3, 0x64)) {
        status.failure = QStringLiteral("Impressora com erro: desligue e ligue de novo");
    } else if (Bit(answers, 1, 0x08)) {
        status.failure = QStringLiteral("Impressora fora de linha");
    }
    // Failures without a state of their own, such as a jammed cutter or offline, show as "parada".
    if (!status.failure.isEmpty() && status.state.isEmpty())
        status.state = QStringLiteral("parada");
    // Tested on its own, so low paper becomes a warning beside any failure. The state only changes
    // when nothing else set it. For example, bits 0x04 of answer 2 and 0x0C of answer 4 give
    // "tampa aberta" plus the warning.
    if (Bit(answers, 4, 0x0C)) {
        status.warning = QStringLiteral("Pouco papel na impressora");
        if (status.state.isEmpty())
            status.state = QStringLiteral("pouco papel");
    }
    return status;
}

QByteArray ProcessedQuery()
{
    return QByteArray("\x1Dr\x01", 3);
}

bool AwaitProcessed(FdChannel &channel, QDeadlineTimer deadline)
{
    // Bits 4 and 7 are clear in a transmitted status and set in anything
    // real-time the printer may send unasked.
    for (std::optional<char> byte; (byte = channel.ReadByte(deadline));) {
        if ((static_cast<unsigned char>(*byte) & 0x90) == 0)
            return true;
    }
    return false;
}

std::optional<char> AwaitStatus(FdChannel &channel, QDeadlineTimer deadline)
{
    for (std::optional<char> byte; (byte = channel.ReadByte(deadline));) {
        if (IsStatusAnswer(*byte))
            return byte;
    }
    return std::nullopt;
}

PrinterStatus QueryStatus(FdChannel &channel, QDeadlineTimer deadline)
{
    QByteArray answers;
    // All four queries share one deadline. A slow first answer leaves less time for the others.
    for (int n = 1; n <= 4; ++n) {
        channel.Write(StatusQuery(n), deadline);
        const std::optional<char> answer = AwaitStatus(channel, deadline);
        if (!answer)
            break;
        answers += *answer;
    }
    return InterpretStatus(answers);
}

} // namespace vantro
