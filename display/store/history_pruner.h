#pragma once
// Removes the kitchen display's cards older than the days of history kept:
// at the display's start and then every hour, a bounded batch at a time,
// each in its own short transaction on the display's attachment, with a
// pause between batches so the screens go on being served.
#include "config/platform.h"
#include "display/store/kitchen_card_store.h"

#include <QObject>
#include <QTimer>

namespace vantro {

class HistoryPruner final : public QObject {
    Q_OBJECT
public:
    struct Pace {
        int batch = 500;        // cards per statement
        int pauseMs = 200;      // between batches
        int everyMs = 3600'000; // between runs
        int retryMs = 60'000;   // after a failed batch
    };

    HistoryPruner(KitchenCardStore &store, const Clock &clock, int days, Pace pace, QObject *parent = nullptr);

    // Runs now and then every `everyMs`.
    void Start();
    bool Running() const { return running_; }

signals:
    // A run ended; how many cards it removed.
    void Finished(int removed);

private:
    void Run();
    void Batch();
    void Retry();

    KitchenCardStore &store_;
    const Clock &clock_;
    int days_;
    Pace pace_;
    QTimer every_;
    QDateTime cutoff_;
    int removed_ = 0;
    bool running_ = false;
};

} // namespace vantro
