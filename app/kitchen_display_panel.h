#pragma once
// The kitchen display in the main window: where screens open it, the QR code
// that pairs a screen, a button for a new code, how many screens are
// connected and, per station, whether a screen watches it (in red when none
// does).
#include "display/model/station_watch.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantro {

class KitchenDisplayHost;

class KitchenDisplayPanel final : public QWidget {
    Q_OBJECT
public:
    explicit KitchenDisplayPanel(QWidget *parent = nullptr);

    // Shows the host's address and code and follows its changes.
    void Follow(KitchenDisplayHost &host);
    // The display could not start; the reason instead of the address.
    void ShowUnavailable(const QString &reason);
    // A line per station, red while no screen watches it.
    void ShowStations(const QList<vantro::StationWatchState> &stations);

private:
    void ShowAddress(const KitchenDisplayHost &host);
    void ShowScreens(int connected);

    QLabel *code_;
    QLabel *address_;
    QLabel *screens_;
    QLabel *stations_;
    QPushButton *newCode_;
};

} // namespace vantro
