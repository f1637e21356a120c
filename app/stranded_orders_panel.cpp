/*
 * Turns each stranded order into one line of text and fills a list with them; Show replaces the
 * whole list on each call and hides the panel, title included, when the list is empty.
 */
#include "app/stranded_orders_panel.h"

#include "config/regional.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace vantro {

namespace {

QString ReasonText(const StrandedOrder &order)
{
    // Each reason has its own text; a value outside the switch gives an empty reason.
    switch (order.reason) {
    case StrandedReason::NoOpenTable:
        return QStringLiteral("mesa sem conta aberta");
    case StrandedReason::UnknownWaiter:
        return QStringLiteral("garçom não cadastrado");
    case StrandedReason::SlotOutOfRange:
        return QStringLiteral("impressora %1 fora de 0 a 5").arg(order.slot);
    }
    return {};
}

} // namespace

QString StrandedOrderText(const StrandedOrder &order)
{
    // The five-argument arg fills %1 to %5 in one pass, so a % sign inside a table, waiter or
    // product text is not taken as a placeholder.
    return QStringLiteral("Mesa %1 - Garçom %2 - %3 - desde %4: %5")
        .arg(order.table, order.waiterCode, order.product, Regional::DateTime(order.since), ReasonText(order));
}

StrandedOrdersPanel::StrandedOrdersPanel(QWidget *parent) : QWidget(parent), orders_(new QListWidget(this))
{
    setObjectName(QStringLiteral("StrandedOrdersPanel"));
    orders_->setObjectName(QStringLiteral("StrandedOrders"));
    auto *title = new QLabel(QStringLiteral("Pedidos que não podem sair (ficam no celular até a mesa ser aberta):"),
                             this);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(orders_, 1);
    // Show with an empty list hides the panel until the first list with orders arrives.
    Show({});
}

void StrandedOrdersPanel::Show(const std::vector<StrandedOrder> &orders)
{
    orders_->clear();
    for (const StrandedOrder &order : orders) {
        // The list owns the item and frees it on the next clear(); the tooltip repeats the text so
        // a line cut off can still be read.
        auto *item = new QListWidgetItem(StrandedOrderText(order), orders_); // the list is narrow
        item->setToolTip(item->text());
    }
    setVisible(!orders.empty());
}

} // namespace vantro
