#include "display/server/estimate_history.h"

#include "db/database_error.h"
#include "display/store/display_log.h"

#include <QLoggingCategory>

namespace vantro {

namespace {

constexpr int kEveryMs = 10 * 60 * 1000;

} // namespace

EstimateHistory::EstimateHistory(const Connection &model, const Clock &clock, QObject *parent)
    : QObject(parent),
      clock_(clock),
      connection_(QStringLiteral("Estimativas"))
{
    connection_.AttachLike(model);
    thread_.setMaxThreadCount(1);
    every_.setInterval(kEveryMs);
    connect(&every_, &QTimer::timeout, this, &EstimateHistory::Load);
}

EstimateHistory::~EstimateHistory()
{
    every_.stop();
    thread_.waitForDone();
}

void EstimateHistory::Start()
{
    every_.start();
    Load();
}

void EstimateHistory::Load()
{
    if (thread_.activeThreadCount() > 0)
        return; // the read under way will do
    thread_.start([this] {
        const std::optional<CookingTimes> times = Read();
        if (!times)
            return; // the last ones stand
        // Dropped if the display is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, times = *times] {
                times_ = times;
                emit Loaded();
            },
            Qt::QueuedConnection);
    });
}

std::optional<CookingTimes> EstimateHistory::Read()
{
    const QDateTime now = clock_.Now();
    try {
        if (std::exchange(reconnect_, false))
            connection_.Reconnect();
        // A day more than the estimates use: an item relayed before the
        // window may have been done inside it.
        return CookingTimes::FromHistory(ReadCookedItems(connection_, now.addDays(-kEstimateHistoryDays - 1)),
                                         now.toMSecsSinceEpoch());
    } catch (const DatabaseError &error) {
        reconnect_ = true;
        qCWarning(DisplayLog()).noquote()
            << "monitor da cozinha: histórico das estimativas não lido:" << error.Message().simplified();
        return std::nullopt;
    }
}

} // namespace vantro
