#pragma once
// The strip under the main window's picture: whether orders are flowing (and
// since when they are not), and the orders set aside for their own data,
// which the staff may try again or discard.
#include "relay/relay_health.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantro {

class Connection;
class SetAsideOrders;

class RelayStatusPanel final : public QWidget, public RelayStatusView {
    Q_OBJECT
public:
    RelayStatusPanel(SetAsideOrders &setAside, Connection &handheld, QWidget *parent);

    void ShowRelayStatus(const RelayStatus &status) override;
    // A box that does not wait: the relay goes on while it is open.
    void AlertOutage(const RelayStatus &status) override;
    // Shows the set-aside orders as they are now.
    void Refresh();

private:
    void RetrySelected();
    void DiscardSelected();

    SetAsideOrders &setAside_;
    Connection &handheld_;
    QLabel *statusLine_;
    QListWidget *setAsideList_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
};

// "Pedidos: enviando normalmente" or the failure with its start and count.
QString RelayStatusText(const RelayStatus &status);

} // namespace vantro
