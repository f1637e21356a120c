#pragma once
// Real-time status of an ESC/POS printer (DLE EOT 1 to 4) in plain words.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

namespace vantro {

class FdChannel;

// DLE EOT n, n from 1 to 4.
QByteArray StatusQuery(int n);

// True for a byte shaped like a real-time status answer (0xx1xx10).
bool IsStatusAnswer(char byte);

struct PrinterStatus {
    QString failure; // the ticket cannot print now ("Impressora sem papel"); empty when ready
    QString warning; // prints, but a person should look ("Pouco papel na impressora")
    QString state; // as the print list shows it: "sem papel", "tampa aberta", "parada", "pouco papel"; empty when ready
    bool answered = false; // the printer answered at least the first query
};

// answers[i] is the answer to DLE EOT i + 1; fewer than four (a printer that
// stopped answering) say nothing about the rest.
PrinterStatus InterpretStatus(const QByteArray &answers);

// GS r 1: a status request the printer answers only once it has processed
// every byte before it, unlike the real-time DLE EOT.
QByteArray ProcessedQuery();
// Waits for the answer to ProcessedQuery; false when none came before the
// deadline (the printer may have stopped reading, its buffers holding the
// ticket).
bool AwaitProcessed(FdChannel &channel, QDeadlineTimer deadline);

// Waits for a byte shaped like a real-time status answer, passing over
// others (a late answer to GS r 1); empty when none came before the deadline.
std::optional<char> AwaitStatus(FdChannel &channel, QDeadlineTimer deadline);

// Asks DLE EOT 1 to 4 in turn; a printer that leaves a query unanswered
// until the deadline says nothing more.
PrinterStatus QueryStatus(FdChannel &channel, QDeadlineTimer deadline);

} // namespace vantro
