/*
 * Builds the kitchen display on its own worker thread and connects it to the relay. The
 * constructor reads the monitor settings and the pairing code, creates the display with the
 * relay's print owner, and forwards the display's screen and station signals. Start wires the
 * relay's signals to the display's slots, then starts the thread, then calls the display's own
 * Start through it. RenewCode stores a new code and hands a copy to the display. The free
 * functions build the pairing link and the JSON that /saude shows of the relay, its print queue
 * and the printers.
 */
#include "display/server/kitchen_display_host.h"

#include "address/server_address.h"
#include "display/settings/monitor_pairing.h"

#include <algorithm>

namespace vantro {

KitchenDisplayHost::KitchenDisplayHost(const InstallRoot &root, const Connection &mainDatabase, const Clock &clock)
    : root_(root),
      settings_(ReadMonitorSettings(root)),
      code_(LoadPairingCode(root)),
      display_(QStringLiteral("kitchen display"),
               std::make_unique<KitchenDisplay>(settings_, code_, mainDatabase, clock,
                                                DisplaySetup{RelayOwner(root.Root()), {}, {}}))
{
    // The window listens to the host, not the worker, so the display's screen count and station
    // states are re-emitted from here.
    connect(&display_.Worker(), &KitchenDisplay::ScreensChanged, this, &KitchenDisplayHost::ScreensChanged);
    connect(&display_.Worker(), &KitchenDisplay::StationsChanged, this, &KitchenDisplayHost::StationsChanged);
}

KitchenDisplayHost::~KitchenDisplayHost() = default;

void KitchenDisplayHost::Start(RelayWorker &relay)
{
    KitchenDisplay *display = &display_.Worker();
    connect(&relay, &RelayWorker::KitchenCardsCommitted, display, &KitchenDisplay::AnnounceNewCards);
    connect(&relay, &RelayWorker::RoutingTaken, display, &KitchenDisplay::SetRouting);
    // The display's paper waits in the relay's print queue: sent at once.
    connect(display, &KitchenDisplay::PrintJobsQueued, &relay, &RelayWorker::SendQueueNow);
    // Each relay report rewrites the relay part of the health; its last-cycle time is the moment
    // the report arrives, not a time carried in the report.
    connect(&relay, &RelayWorker::Reported, display, [display](const RelayReport &report) {
        display->SetHealth(HealthOf(report, QDateTime::currentDateTime()));
    });
    connect(&relay, &RelayWorker::PrinterStatesChanged, display, [display](const PrinterStates &states) {
        // Only the "impressoras" part is given, so SetHealth leaves the relay and queue parts as
        // the last report set them.
        display->SetHealth({{QStringLiteral("impressoras"), PrinterHealth(states)}});
    });
    display_.Start();
    // Runs only after display_.Start(), so the display's Start, which listens on the port, comes
    // after every relay connection above is in place.
    display_.Invoke([](KitchenDisplay &display) { display.Start(); });
}

void KitchenDisplayHost::RenewCode()
{
    code_ = RenewPairingCode(root_);
    // The code is captured by value, so the display never reads code_ itself.
    display_.Invoke([code = code_](KitchenDisplay &display) { display.SetPairingCode(code); });
    emit CodeChanged();
}

QString KitchenDisplayHost::Address() const
{
    return ServerUrl(root_, QString::number(settings_.port)) + QStringLiteral("/cozinha");
}

QString KitchenDisplayHost::PairingUrl() const
{
    return vantro::PairingUrl(root_, settings_.port, code_);
}

QString PairingUrl(const InstallRoot &root, int port, const QString &code)
{
    // The code is appended as it stands, with no encoding, e.g. port 8080 and code 4821 give
    // ".../parear?codigo=4821".
    return ServerUrl(root, QString::number(port)) + QStringLiteral("/parear?codigo=") + code;
}

QJsonObject HealthOf(const RelayReport &report, const QDateTime &at)
{
    const RelayStatus &status = report.status;
    // "desde" is an empty string while the relay is not failing. "pedidosSeparados" is only the
    // count of set-aside orders.
    QJsonObject health{{QStringLiteral("relay"),
                        QJsonObject{{QStringLiteral("falhando"), status.failing},
                                    {QStringLiteral("erro"), status.error},
                                    {QStringLiteral("desde"),
                                     status.failing ? status.since.toString(Qt::ISODate) : QString()},
                                    {QStringLiteral("ultimoCiclo"), at.toString(Qt::ISODate)}}},
                       {QStringLiteral("pedidosSeparados"), int(report.setAside.size())}};
    if (report.printQueue) { // else unchanged since the last report
        QJsonArray queue;
        for (const QueuedDestination &destination : *report.printQueue)
            queue.append(QJsonObject{{QStringLiteral("destino"), destination.destination},
                                     {QStringLiteral("porta"), destination.portPath},
                                     {QStringLiteral("aguardando"), destination.waiting},
                                     {QStringLiteral("erro"), destination.lastError}});
        // "filaImpressao" is left out when the report has no queue, so a SetHealth that keeps
        // missing parts shows the queue from the last report that had one.
        health.insert(QStringLiteral("filaImpressao"), queue);
    }
    return health;
}

QJsonArray PrinterHealth(const PrinterStates &states)
{
    QStringList keys = states.keys();
    // Sorted, so the printers come out in the same order on every report, whatever order the
    // states come in.
    std::sort(keys.begin(), keys.end());
    QJsonArray printers;
    for (const QString &key : keys) {
        const std::pair<QString, QString> parts = PrinterMonitor::KeyParts(key);
        const PrinterCheck check = states.value(key);
        printers.append(
            QJsonObject{{QStringLiteral("destino"), parts.first},
                        {QStringLiteral("porta"), parts.second},
                        {QStringLiteral("estado"), check.state.isEmpty() ? QStringLiteral("pronta") : check.state},
                        {QStringLiteral("confirmacao"), check.confirmation}});
    }
    return printers;
}

} // namespace vantro
