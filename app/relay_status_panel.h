#pragma once
// The strip under the main window's picture: whether orders are flowing (and
// since when they are not), the print queue, and the orders set aside for
// their own data, which the staff may try again or discard.
#include "relay/relay_health.h"
#include "relay/set_aside.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantro {

class RelayStatusPanel final : public QWidget {
    Q_OBJECT
public:
    // printQueue sits beside the set-aside orders.
    RelayStatusPanel(QWidget *printQueue, QWidget *parent);

    void ShowRelayStatus(const RelayStatus &status);
    // A box that does not wait: the relay goes on while it is open.
    void AlertOutage(const RelayStatus &status);
    void ShowSetAside(const std::vector<SetAsideOrder> &orders);

signals:
    // The row of the order in the list last shown.
    void RetryRequested(int order);
    // Asked after the staff confirmed it.
    void DiscardRequested(int order);

private:
    void DiscardSelected();

    QLabel *statusLine_;
    QListWidget *setAsideList_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
};

// "Pedidos: enviando normalmente" or the failure with its start, count and
// when the next try comes.
QString RelayStatusText(const RelayStatus &status);

} // namespace vantro
