#pragma once
// How a job is a row of FILA_IMPRESSAO: the values its columns take, shared
// by the enqueue, the delivery and the window's actions (relay/*.cpp only).
#include "relay/print_queue.h"
#include "upgrade/queue_states.h"

#include <QVariant>

namespace vantro {

// ESTADO as bound to a statement.
inline const QString QueueWaitingText = kQueueStates.Text(QueueState::Waiting);
inline const QString QueueAtPrinterText = kQueueStates.Text(QueueState::AtPrinter);
inline const QString QueuePrintedText = kQueueStates.Text(QueueState::Printed);

// ORIGEM: the relay that queued the job.
inline QVariant QueueOwner(const QByteArray &owner)
{
    return QString::fromUtf8(owner);
}

// TIPO: who queued the job.
inline QString QueueTypeText(Sender sender)
{
    return sender == Sender::Bill ? QStringLiteral("B") : QStringLiteral("C");
}

// TEXTO: the job's lines.
inline QString QueueJobText(const PrintJob &job)
{
    return job.buffer.lines.join(QLatin1Char('\n'));
}

// One destination's rows: its two values follow those of the marks before.
inline const QString SameQueueDestination = QStringLiteral(" and DESTINO = ? and PORTA = ?");

} // namespace vantro
