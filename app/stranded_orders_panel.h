#pragma once
// The orders that cannot go out as things stand (no open bill for the
// table, an unknown waiter, a slot outside 0 to 5): listed so the waiter is
// told before the guest asks; hidden while there are none.
#include "relay/stranded_orders.h"

#include <QWidget>
#include <vector>

class QListWidget;

namespace vantro {

class StrandedOrdersPanel final : public QWidget {
    Q_OBJECT
public:
    explicit StrandedOrdersPanel(QWidget *parent);
    void Show(const std::vector<StrandedOrder> &orders);

private:
    QListWidget *orders_;
};

// One line of the list: table, waiter, product, since when and why.
QString StrandedOrderText(const StrandedOrder &order);

} // namespace vantro
