/*
 * Lists the print queue's destinations next to three action buttons. Show, ShowUnreadable and
 * ShowPrinterStates each store their data and call Render. Render merges the printer states into a
 * copy of the queue, rebuilds the list and restores the selected row. Discard and reprint read the
 * destination and port stored in the selected item and emit them as requests; retry emits at once.
 */
#include "app/print_queue_panel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantro {

namespace {

// Item data roles carrying each row's destination and port.
const int DestinationRole = Qt::UserRole;
const int PortRole = Qt::UserRole + 1;

// Optional parts are appended only when not empty. A destination C1 with 3 tickets waiting ends in
// ": 3 aguardando"; with none it ends in ": em dia".
QString DestinationText(const QueuedDestination &queued)
{
    QString text = queued.destination;
    if (!queued.portPath.isEmpty())
        text += QStringLiteral(" (%1)").arg(queued.portPath);
    if (!queued.standsFor.isEmpty())
        text += QStringLiteral(" [reserva de %1]").arg(queued.standsFor);
    if (!queued.printerState.isEmpty())
        text += QStringLiteral(" [%1]").arg(queued.printerState);
    if (!queued.confirmation.isEmpty())
        text += QStringLiteral(" [%1]").arg(queued.confirmation);
    text += queued.waiting ? QStringLiteral(": %1 aguardando").arg(queued.waiting) : QStringLiteral(": em dia");
    if (!queued.lastError.isEmpty())
        text += QStringLiteral(" - ") + queued.lastError;
    return text;
}

} // namespace

PrintQueuePanel::PrintQueuePanel(QWidget *parent)
    : QWidget(parent),
      destinations_(new QListWidget(this)),
      retryButton_(new QPushButton(QStringLiteral("Tentar agora"), this)),
      discardButton_(new QPushButton(QStringLiteral("Descartar"), this)),
      reprintButton_(new QPushButton(QStringLiteral("Reimprimir"), this))
{
    setObjectName(QStringLiteral("PrintQueuePanel"));
    destinations_->setObjectName(QStringLiteral("PrintQueueDestinations"));
    retryButton_->setObjectName(QStringLiteral("PrintQueueRetry"));
    discardButton_->setObjectName(QStringLiteral("PrintQueueDiscard"));
    reprintButton_->setObjectName(QStringLiteral("PrintQueueReprint"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {retryButton_, discardButton_, reprintButton_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(destinations_, 1);
    layout->addLayout(buttons);

    connect(retryButton_, &QPushButton::clicked, this, &PrintQueuePanel::SendNowRequested);
    connect(discardButton_, &QPushButton::clicked, this, &PrintQueuePanel::DiscardSelected);
    connect(reprintButton_, &QPushButton::clicked, this, &PrintQueuePanel::ReprintSelected);
}

void PrintQueuePanel::Show(const std::vector<QueuedDestination> &queue)
{
    queue_ = queue;
    unreadable_.clear();
    Render();
}

void PrintQueuePanel::ShowUnreadable(const QString &error)
{
    queue_.clear();
    unreadable_ = error;
    Render();
}

void PrintQueuePanel::ShowPrinterStates(const PrinterStates &states)
{
    printerStates_ = states;
    Render();
}

void PrintQueuePanel::Render()
{
    // Works on a copy so queue_ stays as received, and the states are applied again on every
    // render.
    std::vector<QueuedDestination> shown = queue_;
    ApplyPrinterStates(shown, printerStates_);
    // Read before clear, which resets the current row.
    const int selected = destinations_->currentRow();
    destinations_->clear();
    // The error line has no data roles, so discard and reprint ignore it when it is selected.
    if (!unreadable_.isEmpty())
        destinations_->addItem(QStringLiteral("Fila de impressão indisponível: %1").arg(unreadable_));
    for (const QueuedDestination &queued : shown) {
        auto *item = new QListWidgetItem(DestinationText(queued), destinations_);
        item->setData(DestinationRole, queued.destination);
        item->setData(PortRole, queued.portPath);
        // Red when tickets wait or the printer reports a state.
        if (queued.waiting > 0 || !queued.printerState.isEmpty())
            item->setForeground(QColor(0xb0, 0, 0));
    }
    KeepSelection(selected);
}

// Clamps to the last row: row 5 with 3 items selects row 2. On an empty list, or with no earlier
// selection, the row is -1 and nothing is selected.
void PrintQueuePanel::KeepSelection(int row)
{
    destinations_->setCurrentRow(qMin(row, destinations_->count() - 1));
}

void PrintQueuePanel::DiscardSelected()
{
    const QListWidgetItem *item = destinations_->currentItem();
    if (!item || item->data(DestinationRole).isNull())
        return;
    const QString destination = item->data(DestinationRole).toString();
    // Only an explicit Yes goes on to emit.
    if (QMessageBox::question(window(), QStringLiteral("Descartar cupons"),
                              QStringLiteral("Descartar os cupons que aguardam \"%1\"? Eles não serão impressos.")
                                  .arg(destination))
        != QMessageBox::Yes)
        return;
    emit DiscardRequested(destination, item->data(PortRole).toString());
}

// Reprints without asking for confirmation.
void PrintQueuePanel::ReprintSelected()
{
    const QListWidgetItem *item = destinations_->currentItem();
    if (!item || item->data(DestinationRole).isNull())
        return;
    emit ReprintRequested(item->data(DestinationRole).toString(), item->data(PortRole).toString());
}

} // namespace vantro
