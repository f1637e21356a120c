#pragma once
// Keeps the kitchen's times summaries on the display's thread, on an
// attachment of its own: at the start, the days that have none, or one of
// an older form, get theirs from their rows (an upgrade from the tables
// before), one day per turn of the event loop
// so the screens go on being served; every minute the changes the triggers
// noted are added to their days; every hour the summaries of days older than
// those kept go.
#include "config/platform.h"
#include "db/connection.h"
#include "db/database_error.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <vector>

namespace vantro {

class TimesSummaryKeeper final : public QObject {
    Q_OBJECT
public:
    struct Pace {
        int foldEveryMs = 60'000;
        int pruneEveryMs = 3600'000;
    };

    // keptYears of summaries, at least as many days as the history kept.
    // Made on any thread, moved with its parent; the rest runs on its own.
    TimesSummaryKeeper(const Connection &model, const Clock &clock, int keptYears, int historyDays, Pace pace,
                       QObject *parent = nullptr);

    void Start();
    // Every day with history has its summary.
    bool Complete() const { return complete_; }

signals:
    void Completed();

private:
    void FindMissing();
    void RebuildNext();
    void Fold();
    void Prune();
    void Failed(const char *what, const DatabaseError &error);
    Connection &Attached();

    Connection connection_;
    const Clock &clock_;
    int keptYears_;
    int historyDays_;
    Pace pace_;
    QTimer *fold_; // children: they follow the keeper to its thread
    QTimer *prune_;
    std::vector<QDate> missing_;
    bool complete_ = false;
    bool reconnect_ = false; // a call failed: attach afresh before the next
};

} // namespace vantro
