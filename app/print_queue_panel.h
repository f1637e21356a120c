#pragma once
// The print queue as the staff see it: per destination, how many tickets
// wait and the last error; try again now, discard what waits (after a
// confirmation), reprint the last ticket.
#include <QByteArray>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace vantro {

class Connection;

class PrintQueuePanel final : public QWidget {
    Q_OBJECT
public:
    // sendNow asks the relay to send waiting tickets at once.
    PrintQueuePanel(Connection &main, QByteArray owner, std::function<void()> sendNow, QWidget *parent);
    // Reads the queue afresh; a failing read is shown in place of the list.
    void Refresh();

private:
    void DiscardSelected();
    void ReprintSelected();

    Connection &main_;
    QByteArray owner_;
    std::function<void()> sendNow_;
    QListWidget *destinations_;
    QPushButton *retryButton_;
    QPushButton *discardButton_;
    QPushButton *reprintButton_;
};

} // namespace vantro
