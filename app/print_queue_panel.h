#pragma once
// The print queue as the staff see it: per destination, how many tickets
// wait and the last error; try again now, discard what waits (after a
// confirmation), reprint the last ticket.
#include "relay/print_queue_window.h"

#include <QHash>
#include <QWidget>
#include <vector>

class QListWidget;
class QPushButton;

namespace vantro {

class PrintQueuePanel final : public QWidget {
    Q_OBJECT
public:
    explicit PrintQueuePanel(QWidget *parent);
    void Show(const std::vector<QueuedDestination> &queue);
    // Shown in place of the list when the queue could not be read; printers
    // in trouble are listed all the same.
    void ShowUnreadable(const QString &error);
    // The printer monitor's latest checks: they stand over those read with
    // the queue, which may be older.
    void ShowPrinterStates(const vantro::PrinterStates &states);

signals:
    void SendNowRequested();
    // Asked after the staff confirmed it.
    void DiscardRequested(const QString &destination, const QString &portPath);
    void ReprintRequested(const QString &destination, const QString &portPath);

private:
    void Render();
    void DiscardSelected();
    void ReprintSelected();
    void KeepSelection(int row);

    QListWidget *destinations_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
    QPushButton *reprintButton_;
    std::vector<QueuedDestination> queue_;
    QString unreadable_; // why the queue could not be read; empty when it was
    PrinterStates printerStates_;
};

} // namespace vantro
