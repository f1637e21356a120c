/*
 * Runs the store's summary steps on the keeper's own attachment, driven by the event loop. Start
 * arms the fold and prune timers, folds once, then lists the days that need a summary and rebuilds
 * them one per turn of the loop. Only when that list is empty does complete_ turn true, Prune stop
 * skipping and Completed fire. Each failure is logged and sets reconnect_, so the next Attached()
 * reconnects. FindMissing and RebuildNext then retry after one fold interval, while Fold and Prune
 * wait for their timers' next tick.
 */
#include "display/store/times_summary_keeper.h"

#include "db/database_error.h"
#include "display/store/display_log.h"
#include "display/store/times_summary_store.h"

#include <utility>

namespace vantro {

TimesSummaryKeeper::TimesSummaryKeeper(const Connection &model, const Clock &clock, int keptYears, int historyDays,
                                       Pace pace, QObject *parent)
    : QObject(parent),
      connection_(QStringLiteral("TemposResumo")),
      clock_(clock),
      keptYears_(keptYears),
      historyDays_(historyDays),
      pace_(pace),
      fold_(new QTimer(this)),
      prune_(new QTimer(this))
{
    connection_.AttachLike(model);
    fold_->setInterval(pace_.foldEveryMs);
    prune_->setInterval(pace_.pruneEveryMs);
    connect(fold_, &QTimer::timeout, this, &TimesSummaryKeeper::Fold);
    connect(prune_, &QTimer::timeout, this, &TimesSummaryKeeper::Prune);
}

void TimesSummaryKeeper::Start()
{
    fold_->start();
    prune_->start();
    // The fold comes first: a day with pending changes and no current summary gets one from its
    // rows there, so the search that follows no longer lists that day.
    Fold();
    FindMissing();
}

// After a failure the attachment is made afresh (the database server may
// have restarted), inside the try of the next call.
void TimesSummaryKeeper::Failed(const char *what, const DatabaseError &error)
{
    reconnect_ = true;
    qCWarning(DisplayLog()).noquote() << "resumos de tempos da cozinha:" << what
                                      << "falhou:" << error.Message().simplified();
}

Connection &TimesSummaryKeeper::Attached()
{
    // The flag is cleared before Reconnect; should Reconnect throw, the caller's catch calls
    // Failed, which sets it again.
    if (std::exchange(reconnect_, false))
        connection_.Reconnect();
    return connection_;
}

void TimesSummaryKeeper::FindMissing()
{
    try {
        missing_ = DaysToSummarize(Attached());
    } catch (const DatabaseError &error) {
        Failed("a procura dos dias sem resumo", error);
        QTimer::singleShot(pace_.foldEveryMs, this, &TimesSummaryKeeper::FindMissing);
        return;
    }
    if (!missing_.empty())
        qCInfo(DisplayLog()).noquote() << "resumos de tempos da cozinha:" << missing_.size()
                                       << "dia(s) sem resumo ou com resumo de forma antiga, feitos agora dos cartões";
    RebuildNext();
}

void TimesSummaryKeeper::RebuildNext()
{
    if (missing_.empty()) {
        complete_ = true;
        Prune();
        emit Completed();
        return;
    }
    try {
        RebuildDaySummary(Attached(), missing_.front());
        // The day leaves the list only once it is rebuilt, so a failing day is tried again after
        // the delay instead of being skipped.
        missing_.erase(missing_.begin());
    } catch (const DatabaseError &error) {
        Failed("o resumo de um dia", error);
        QTimer::singleShot(pace_.foldEveryMs, this, &TimesSummaryKeeper::RebuildNext);
        return;
    }
    // A zero delay hands control back to the event loop between days, so the screens are served in
    // between.
    QTimer::singleShot(0, this, &TimesSummaryKeeper::RebuildNext);
}

void TimesSummaryKeeper::Fold()
{
    try {
        FoldTimesChanges(Attached());
    } catch (const DatabaseError &error) {
        Failed("juntar as mudanças aos resumos", error);
    }
}

// Summaries outlive the rows of history, never the other way round: a day
// with rows keeps its summary.
void TimesSummaryKeeper::Prune()
{
    if (!complete_)
        return;
    const QDate today = clock_.Now().date();
    // The earlier of the two dates wins. With keptYears 1 and historyDays 400, first is 401 days
    // back, which is before one year back, so every day of history keeps its summary.
    const QDate first = std::min(today.addYears(-keptYears_), today.addDays(-historyDays_ - 1));
    try {
        if (const int removed = RemoveTimesSummariesBefore(Attached(), first); removed > 0)
            qCInfo(DisplayLog()).noquote() << QStringLiteral("resumos de tempos da cozinha: %1 dia(s) de antes de %2 "
                                                             "removidos (%3 anos mantidos)")
                                                  .arg(removed)
                                                  .arg(first.toString(QStringLiteral("dd/MM/yyyy")))
                                                  .arg(keptYears_);
    } catch (const DatabaseError &error) {
        Failed("a limpeza dos resumos antigos", error);
    }
}

} // namespace vantro
