/*
 * Builds the window's per-destination view of this relay's print queue and carries out the staff's
 * two actions on it. PrintQueueSummary reads the owner's rows in ID order and folds each into one
 * entry per destination and port path through EntryFor. When it has a monitor, it then lays
 * printer states over the list through ApplyPrinterStates. DiscardWaitingJobs and ReprintLastJob
 * narrow their statements to one destination by appending SameQueueDestination and binding
 * destination and port path last. Every query runs in autocommit.
 */
#include "relay/print_queue_window.h"

#include "config/fixed_choices.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "print/print_log.h"
#include "relay/print_queue_rows.h"

namespace vantro {

namespace {

// Returns the entry whose destination and port path both match, appending an empty one when none
// does. The reference is only good until the vector grows again, so each caller uses it before its
// next call.
QueuedDestination &EntryFor(std::vector<QueuedDestination> &summary, const QString &destination,
                            const QString &portPath)
{
    auto it = std::find_if(summary.begin(), summary.end(), [&](const QueuedDestination &d) {
        return d.destination == destination && d.portPath == portPath;
    });
    if (it != summary.end())
        return *it;
    QueuedDestination &entry = summary.emplace_back();
    entry.destination = destination;
    entry.portPath = portPath;
    return entry;
}

} // namespace

std::vector<QueuedDestination> PrintQueueSummary(Connection &main, const QByteArray &owner,
                                                 const PrinterMonitor *monitor)
{
    Query rows(main, Autocommit, QStringLiteral("FilaImpressao"));
    rows.SetSql(QStringLiteral(
        "select DESTINO, PORTA, ESTADO, ERRO, RESERVA from FILA_IMPRESSAO where ORIGEM = ? order by ID"));
    rows.Bind({QueueOwner(owner)});
    rows.Open();
    std::vector<QueuedDestination> summary;
    // Rows come in ID order, so for each destination the newest row decides standsFor and
    // lastError.
    for (; !rows.Eof(); rows.Next()) {
        const QString destination = rows.FieldByName(QStringLiteral("DESTINO")).AsText();
        const QString portPath = rows.FieldByName(QStringLiteral("PORTA")).AsText();
        QueuedDestination &entry = EntryFor(summary, destination, portPath);
        // An unknown state text finds nothing and compares unequal to Printed, so such a row
        // counts as waiting.
        const bool printed = kQueueStates.Find(rows.FieldByName(QStringLiteral("ESTADO")).AsText())
                             == QueueState::Printed;
        if (printed) {
            entry.hasLast = true;
        } else {
            ++entry.waiting;
        }
        const QString error = rows.FieldByName(QStringLiteral("ERRO")).AsText();
        // A printed row always replaces lastError, even with an empty one. A waiting row replaces
        // it only when it carries an error. Example: a failed row with "sem papel", then a printed
        // row without error, then a waiting row without error leaves lastError empty.
        if (!error.isEmpty() || printed)
            entry.lastError = error;
        // Taken from every row, including empty ones, so the latest row of the destination wins.
        entry.standsFor = rows.FieldByName(QStringLiteral("RESERVA")).AsText();
    }
    // Without a monitor the entries keep empty printer states and no printer is added.
    if (monitor)
        ApplyPrinterStates(summary, monitor->States());
    return summary;
}

void ApplyPrinterStates(std::vector<QueuedDestination> &queue, const PrinterStates &states)
{
    for (auto state = states.begin(); state != states.end(); ++state) {
        const std::pair<QString, QString> parts = PrinterMonitor::KeyParts(state.key());
        const QString &destination = parts.first, &portPath = parts.second;
        const bool listed = std::any_of(queue.begin(), queue.end(), [&](const QueuedDestination &d) {
            return d.destination == destination && d.portPath == portPath;
        });
        // A printer not in the queue is added only when its state is non-empty. A ready printer
        // with nothing queued stays off the list.
        if (!listed && state->state.isEmpty())
            continue;
        // A listed entry takes the state even when it is empty, which clears an older trouble.
        QueuedDestination &entry = EntryFor(queue, destination, portPath);
        entry.printerState = state->state;
        entry.confirmation = state->confirmation;
    }
}

int DiscardWaitingJobs(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query discard(main, Autocommit, QStringLiteral("FilaImpressao"));
    // Printed rows are kept, so the destination still has a last job to reprint. The bound values
    // follow the order of the marks: owner, printed state, destination, port path.
    discard.SetSql(QStringLiteral("delete from FILA_IMPRESSAO where ORIGEM = ? and ESTADO <> ?")
                   + SameQueueDestination);
    discard.Bind({QueueOwner(owner), QueuePrintedText, destination, portPath});
    // The logged count is the number of deleted rows; it is logged even when it is zero.
    const int discarded = int(discard.ExecuteCountingRows());
    qCWarning(lcPrint).noquote() << QStringLiteral("%1 cupom(ns) descartado(s) do destino \"%2\"%3")
                                        .arg(discarded)
                                        .arg(destination,
                                             portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
    return discarded;
}

bool ReprintLastJob(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query copy(main, Autocommit, QStringLiteral("FilaImpressao"));
    // Copies only the newest printed row of the destination (first 1, ordered by ID descending).
    // The copy is waiting, has one attempt and is flagged as a possible copy, so it goes out
    // marked as a reprint. The original row stays.
    copy.SetSql(
        QStringLiteral(
            "insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, MESA, FONTE, "
            "TAMANHO, TEXTO, ESTADO, TENTATIVAS, COPIA_POSSIVEL) select first 1 ORIGEM, TIPO, SELETOR, DESTINO, "
            "PORTA, PEDIDO, MESA, FONTE, TAMANHO, TEXTO, %1, 1, %2 from FILA_IMPRESSAO where ORIGEM = ? "
            "and ESTADO = ?%3 order by ID desc")
            .arg(QuoteSql(QueueWaitingText), QuoteSql(FlagText(true)),
                 SameQueueDestination)); // a mark in the select list would have no type
    copy.Bind({QueueOwner(owner), QueuePrintedText, destination, portPath});
    // No printed row means nothing is inserted, so the result is false and nothing is logged.
    const bool queued = copy.ExecuteCountingRows() == 1;
    if (queued)
        qCInfo(lcPrint).noquote()
            << QStringLiteral("reimpressão do último cupom do destino \"%1\" pedida").arg(destination);
    return queued;
}

} // namespace vantro
