#include "relay/relay_wakeup.h"

#include "db/database_event.h"
#include "db/datasets.h"
#include "db/statement_watchdog.h"
#include "db/wakeup_trigger.h"
#include "relay/poll_cycle.h"
#include "relay/relay_log.h"

namespace vantro {

namespace {

// Longer than the longest wait that is no fault: a row another client holds
// is waited for up to 10 s.
constexpr std::chrono::seconds kStatementLimit(15);

} // namespace

RelayWakeup::RelayWakeup(Datasets &datasets, PollCycle &cycle, std::function<void()> runCycleSoon, QObject *parent)
    : QObject(parent),
      datasets_(datasets),
      cycle_(cycle),
      runCycleSoon_(std::move(runCycleSoon))
{
}

RelayWakeup::~RelayWakeup() = default;

void RelayWakeup::Start()
{
    mainWatchdog_ = std::make_unique<StatementWatchdog>(datasets_.Logon, kStatementLimit);
    handheldWatchdog_ = std::make_unique<StatementWatchdog>(datasets_.LogonP, kStatementLimit);
    // The listener runs on the client library's thread: it only posts.
    event_ = std::make_unique<
        DatabaseEvent>(datasets_.LogonP, QByteArray(kWakeupEvent), [this](DatabaseEvent::Notice notice) {
        QMetaObject::invokeMethod(
            this,
            [this, notice] {
                if (notice == DatabaseEvent::Notice::Cancelled) {
                    qCInfo(relayLog)
                        << "aviso de pedido novo cancelado (servidor reiniciado ou conexão perdida): conectando de novo";
                    cycle_.RecoverBeforeNextCycle();
                } else {
                    qCDebug(relayLog) << "aviso de pedido novo";
                }
                runCycleSoon_();
            },
            Qt::QueuedConnection);
    });
}

void RelayWakeup::Rearm()
{
    // During an outage the next cycle attaches afresh; arming now would only
    // wait for the same dead server a second time.
    if (!event_ || cycle_.Status().failing)
        return;
    try {
        event_->Arm();
    } catch (const std::exception &error) {
        qCWarning(relayLog).noquote() << "pedidos novos esperados só pelo temporizador até o próximo ciclo:"
                                      << QString::fromUtf8(error.what()).simplified();
    }
}

void RelayWakeup::Stop()
{
    event_.reset();
    handheldWatchdog_.reset();
    mainWatchdog_.reset();
}

} // namespace vantro
