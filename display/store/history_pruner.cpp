/*
 * Deletes old kitchen cards in batches driven by Qt timers. Start arms the hourly timer and runs
 * at once. Run fixes the cutoff and calls Batch, which schedules itself again after a pause as
 * long as each batch comes back full. A database error ends the run and schedules Retry, which
 * reattaches the store before running again.
 */
#include "display/store/history_pruner.h"

#include "db/database_error.h"
#include "display/store/display_log.h"

#include <QLoggingCategory>

namespace vantro {

HistoryPruner::HistoryPruner(KitchenCardStore &store, const Clock &clock, int days, Pace pace, QObject *parent)
    : QObject(parent),
      store_(store),
      clock_(clock),
      days_(days),
      pace_(pace)
{
    every_.setInterval(pace_.everyMs);
    connect(&every_, &QTimer::timeout, this, &HistoryPruner::Run);
}

void HistoryPruner::Start()
{
    every_.start();
    Run();
}

void HistoryPruner::Run()
{
    // An hourly tick that arrives while a run is still pausing between batches is dropped, so two
    // chains of batches never overlap.
    if (running_)
        return;
    running_ = true;
    removed_ = 0;
    // The cutoff is fixed for the whole run: with 120 days kept, a run started at noon removes
    // cards relayed before noon 120 days earlier.
    cutoff_ = clock_.Now().addDays(-days_);
    Batch();
}

void HistoryPruner::Batch()
{
    int removed = 0;
    try {
        removed = store_.RemoveHistory(cutoff_, pace_.batch);
    } catch (const DatabaseError &error) {
        // The database may be restarting: tried again soon, not in an hour.
        qCWarning(DisplayLog()).noquote()
            << "histórico do monitor da cozinha não limpo:" << error.Message().simplified() << "- de novo em"
            << pace_.retryMs / 1000 << "s";
        running_ = false;
        QTimer::singleShot(pace_.retryMs, this, &HistoryPruner::Retry);
        return;
    }
    removed_ += removed;
    // A full batch may leave more cards to remove; a shorter one means none remained before the
    // cutoff.
    if (removed == pace_.batch) {
        QTimer::singleShot(pace_.pauseMs, this, &HistoryPruner::Batch);
        return;
    }
    running_ = false;
    if (removed_ > 0)
        qCInfo(DisplayLog()).noquote() << QStringLiteral("histórico do monitor da cozinha: %1 cartões de antes de %2 "
                                                         "removidos (%3 dias mantidos)")
                                              .arg(removed_)
                                              .arg(cutoff_.toString(QStringLiteral("dd/MM/yyyy")))
                                              .arg(days_);
    // Only a run that ends without a database error emits this.
    emit Finished(removed_);
}

void HistoryPruner::Retry()
{
    try {
        // Reattach does nothing while the connection still answers, and its error is swallowed so
        // that Run tries anyway.
        store_.Reattach();
    } catch (const DatabaseError &) {
        // still out of reach: the batch says so
    }
    Run();
}

} // namespace vantro
