#pragma once
// The medians behind the ready-time estimates, from the last 30 days of the
// display's history: a month of items takes a while to read, so it is read
// on a thread and an attachment of its own, at the display's start and then
// every 10 minutes, while the display's thread goes on serving the screens.
#include "config/platform.h"
#include "db/connection.h"
#include "display/model/ready_estimates.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <optional>

namespace vantro {

class EstimateHistory final : public QObject {
    Q_OBJECT
public:
    // Attaches, when first read, to the database `model` names, with its login.
    EstimateHistory(const Connection &model, const Clock &clock, QObject *parent = nullptr);
    ~EstimateHistory() override; // waits for a read under way

    // Reads now and then every 10 minutes.
    void Start();
    // As last read; no medians before the first read.
    const CookingTimes &Times() const { return times_; }

signals:
    // New medians: the estimates may have changed.
    void Loaded();

private:
    void Load();
    std::optional<CookingTimes> Read(); // on the reading thread; none when it failed

    const Clock &clock_;
    Connection connection_; // the reading thread alone uses it
    bool reconnect_ = false;
    CookingTimes times_;
    QTimer every_;
    QThreadPool thread_; // last: its end waits for the read that uses the rest
};

} // namespace vantro
