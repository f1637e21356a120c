#pragma once
// The kitchen display for the window and the windowless service: runs it on
// a thread of its own, tells it of the relay's new cards and health, keeps
// the pairing code and says where screens pair.
#include "config/install_root.h"
#include "config/platform.h"
#include "config/worker_thread.h"
#include "db/connection.h"
#include "display/server/kitchen_display.h"
#include "display/settings/monitor_settings.h"
#include "relay/relay_worker.h"

#include <QJsonArray>
#include <QObject>

#include <memory>

namespace vantro {

class KitchenDisplayHost final : public QObject {
    Q_OBJECT
public:
    // Reads PortaMonitor.ini and the pairing code; throws PairingFileError.
    KitchenDisplayHost(const InstallRoot &root, const Connection &mainDatabase, const Clock &clock);
    ~KitchenDisplayHost() override;

    // Starts serving; the relay's new cards and reports reach the screens.
    void Start(RelayWorker &relay);
    // A new code: every screen must pair again.
    void RenewCode();
    // "http://ADDRESS:PORT/parear?codigo=CODE"
    QString PairingUrl() const;
    QString Address() const; // "http://ADDRESS:PORT/cozinha"

signals:
    void ScreensChanged(int connected);
    // Per station: screens watching, hidden, last heartbeat, none since when.
    void StationsChanged(const QList<vantro::StationWatchState> &stations);
    void CodeChanged();

private:
    InstallRoot root_;
    MonitorSettings settings_;
    QString code_;
    WorkerThread<KitchenDisplay> display_; // "kitchen display"
};

// "http://ADDRESS:PORT/parear?codigo=CODE": opened once, it pairs a screen.
QString PairingUrl(const InstallRoot &root, int port, const QString &code);

// What /saude says of the relay, its print queue and set-aside orders.
QJsonObject HealthOf(const RelayReport &report, const QDateTime &at);
// What /saude says of each printer in use: its destination, port path,
// state ("pronta" when ready) and what it confirms ("confirma impressão",
// "não confirma", empty while unknown or for other printers); in the order
// of their destinations.
QJsonArray PrinterHealth(const PrinterStates &states);

} // namespace vantro
