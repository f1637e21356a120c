#pragma once
// The strip under the main window's picture: whether orders are flowing (and
// since when they are not), the program's database objects it could not
// make, the print queue, the orders that cannot go out, and the orders set
// aside for their own data, which the staff may try again or discard.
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
    // printQueue and stranded sit beside the set-aside orders.
    RelayStatusPanel(QWidget *printQueue, QWidget *stranded, QWidget *parent);

    void ShowRelayStatus(const RelayStatus &status);
    // A box that does not wait: the relay goes on while it is open.
    void AlertOutage(const RelayStatus &status);
    void ShowSetAside(const std::vector<SetAsideOrder> &orders);
    // "NAME: error" per object; nothing shown when empty.
    void ShowMissingObjects(const QStringList &missing);

signals:
    // The row of the order in the list last shown.
    void RetryRequested(int order);
    // Asked after the staff confirmed it.
    void DiscardRequested(int order);

private:
    void DiscardSelected();

    QLabel *statusLine_;
    QLabel *objectsLine_;
    QListWidget *setAsideList_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
};

// "Pedidos: enviando normalmente" or the failure with its start, count and
// when the next try comes.
QString RelayStatusText(const RelayStatus &status);

} // namespace vantro
