/*
 * Shows the relay's state in one strip: a status line, a line of database objects that could not
 * be made, and, beside the hosted print-queue and stranded widgets, the set-aside orders with
 * retry and discard buttons. The owner pushes data in through the Show methods and gets back
 * RetryRequested and DiscardRequested carrying the selected row, which indexes the list as last
 * shown and so holds only until the next ShowSetAside.
 */
#include "app/relay_status_panel.h"

#include "config/regional.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantro {

namespace {

QString OrderText(const SetAsideOrder &order)
{
    // The count is the number of item names, which are then listed comma-separated; the time shows
    // only the clock part of since.
    return QStringLiteral("Mesa %1 - Garçom %2 - %3 item(ns): %4 - parado desde %5: %6")
        .arg(order.tableKey, order.waiterName)
        .arg(order.itemNames.size())
        .arg(order.itemNames.join(QStringLiteral(", ")), Regional::LongTime(order.since.time()), order.reason);
}

} // namespace

QString RelayStatusText(const RelayStatus &status)
{
    if (!status.failing)
        return QStringLiteral("Pedidos: enviando normalmente");
    // An invalid nextTry means no scheduled time, so the text says it retries every cycle instead.
    const QString next = status.nextTry.isValid()
                             ? QStringLiteral("próxima tentativa às %1").arg(Regional::LongTime(status.nextTry.time()))
                             : QStringLiteral("tentando de novo a cada ciclo");
    return QStringLiteral("Pedidos parados desde %1 (%2 tentativa(s)); %3. Erro: %4")
        .arg(Regional::DateTime(status.since))
        .arg(status.failedCycles)
        .arg(next, QString(status.error).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
}

RelayStatusPanel::RelayStatusPanel(QWidget *printQueue, QWidget *stranded, QWidget *parent)
    : QWidget(parent),
      statusLine_(new QLabel(this)),
      objectsLine_(new QLabel(this)),
      setAsideList_(new QListWidget(this)),
      retryButton_(new QPushButton(QStringLiteral("Tentar agora"), this)),
      discardButton_(new QPushButton(QStringLiteral("Descartar"), this))
{
    setObjectName(QStringLiteral("RelayStatusPanel"));
    statusLine_->setObjectName(QStringLiteral("RelayStatusLine"));
    statusLine_->setWordWrap(true);
    objectsLine_->setObjectName(QStringLiteral("MissingObjectsLine"));
    objectsLine_->setWordWrap(true);
    objectsLine_->setStyleSheet(QStringLiteral("color: #b00000;"));
    setAsideList_->setObjectName(QStringLiteral("SetAsideOrders"));
    retryButton_->setObjectName(QStringLiteral("RetrySetAside"));
    discardButton_->setObjectName(QStringLiteral("DiscardSetAside"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(retryButton_);
    buttons->addWidget(discardButton_);
    buttons->addStretch();
    auto *orders = new QHBoxLayout;
    // Reparented here, the two hosted widgets are deleted with this panel; each takes an equal
    // stretch with the set-aside list.
    printQueue->setParent(this);
    orders->addWidget(printQueue, 1);
    stranded->setParent(this);
    orders->addWidget(stranded, 1);
    orders->addWidget(setAsideList_, 1);
    orders->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(statusLine_);
    layout->addWidget(objectsLine_);
    layout->addLayout(orders, 1);

    connect(retryButton_, &QPushButton::clicked, this, [this] {
        // Retry asks for no confirmation, unlike discard; with no row selected the click does
        // nothing.
        if (setAsideList_->currentRow() >= 0)
            emit RetryRequested(setAsideList_->currentRow());
    });
    connect(discardButton_, &QPushButton::clicked, this, &RelayStatusPanel::DiscardSelected);
    // Starting from empty data hides the set-aside list, its buttons and the objects line until
    // real data arrives.
    ShowRelayStatus({});
    ShowSetAside({});
    ShowMissingObjects({});
}

void RelayStatusPanel::ShowRelayStatus(const RelayStatus &status)
{
    statusLine_->setText(RelayStatusText(status));
    statusLine_->setStyleSheet(status.failing ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
}

void RelayStatusPanel::AlertOutage(const RelayStatus &status)
{
    // Heap-made, non-modal and deleted on close, the box lets this call return at once; each call
    // opens a box of its own.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Pedidos parados"),
                                QStringLiteral("Os pedidos não estão chegando à cozinha.\n\n%1\n\nO programa continua "
                                               "tentando sozinho; nada será perdido.")
                                    .arg(status.error),
                                QMessageBox::Ok, window());
    box->setObjectName(QStringLiteral("RelayOutageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->open();
}

void RelayStatusPanel::ShowSetAside(const std::vector<SetAsideOrder> &orders)
{
    // The old selection is kept where it still fits: qMin clamps it to the new last row, and an
    // empty list gives -1, no selection. Example: row 4 selected, now 3 orders, row 2 selected.
    const int selected = setAsideList_->currentRow();
    setAsideList_->clear();
    for (const SetAsideOrder &order : orders)
        setAsideList_->addItem(OrderText(order));
    setAsideList_->setCurrentRow(qMin(selected, setAsideList_->count() - 1));
    setAsideList_->setVisible(!orders.empty());
    retryButton_->setVisible(!orders.empty());
    discardButton_->setVisible(!orders.empty());
}

void RelayStatusPanel::ShowMissingObjects(const QStringList &missing)
{
    objectsLine_->setText(
        QStringLiteral("Não foi possível criar no banco de dados: %1").arg(missing.join(QStringLiteral("; "))));
    // The text is set even for an empty list; hiding the label is what keeps it off screen.
    objectsLine_->setVisible(!missing.isEmpty());
}

void RelayStatusPanel::DiscardSelected()
{
    const int row = setAsideList_->currentRow();
    if (row < 0)
        return;
    // Any answer but Yes leaves the order as it is and emits nothing.
    const QMessageBox::StandardButton answer = QMessageBox::
        question(window(), QStringLiteral("Descartar pedido"),
                 QStringLiteral(
                     "Descartar este pedido? Os itens serão apagados do celular e não irão para a cozinha nem para a "
                     "conta.\n\n%1")
                     .arg(setAsideList_->item(row)->text()));
    if (answer == QMessageBox::Yes)
        emit DiscardRequested(row);
}

} // namespace vantro
