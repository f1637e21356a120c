#pragma once
// The print queue as the staff see it: per destination, how many tickets
// wait and the last error; try again now, discard what waits (after a
// confirmation), reprint the last ticket.
#include "relay/print_queue.h"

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
    // Shown in place of the list when the queue could not be read.
    void ShowUnreadable(const QString &error);

signals:
    void SendNowRequested();
    // Asked after the staff confirmed it.
    void DiscardRequested(const QString &destination, const QString &portPath);
    void ReprintRequested(const QString &destination, const QString &portPath);

private:
    void DiscardSelected();
    void ReprintSelected();
    void KeepSelection(int row);

    QListWidget *destinations_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
    QPushButton *reprintButton_;
};

} // namespace vantro
