// The print list shows the printer monitor's latest states, and what each
// printer confirms, over the queue last read: they may arrive before or after
// it, and a state read with the queue may be older than one the monitor told
// since.
#include "app/print_queue_panel.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

using namespace vantro;

// Registers the vector type so a QTest data column can hold a whole queue.
Q_DECLARE_METATYPE(std::vector<vantro::QueuedDestination>)

namespace {

// The optional state is the one read together with the queue; the monitor's later state must win
// over it.
QueuedDestination Waiting(const QString &port, int waiting, const QString &stateReadWithQueue = {})
{
    QueuedDestination queued;
    queued.destination = QStringLiteral("Informar Porta");
    queued.portPath = port;
    queued.waiting = waiting;
    queued.printerState = stateReadWithQueue;
    return queued;
}

// Builds the monitor's key for the same destination and port as Waiting, so a monitored state
// lands on the matching queued row.
QString Key(const QString &port)
{
    return PrinterMonitor::Key(QStringLiteral("Informar Porta"), port);
}

} // namespace

class PrintQueuePanelTest : public QObject {
    Q_OBJECT
private slots:
    void statesOverQueue_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<std::vector<QueuedDestination>>("queue");
        QTest::addColumn<QStringList>("states"); // port, state, confirmation, port, state...
        QTest::addColumn<QStringList>("rows");
        const QString a = QStringLiteral("/dev/usb/lp0"), b = QStringLiteral("socket://127.0.0.1:9100?escpos");
        // A monitored state and its confirmation both appear in brackets before the count of
        // waiting tickets.
        QTest::addRow("state of a destination with tickets waiting")
            << true << std::vector{Waiting(a, 2)} << QStringList{a, "sem papel", "confirma impressão"}
            << QStringList{"Informar Porta (/dev/usb/lp0) [sem papel] [confirma impressão]: 2 aguardando"};
        // The queue's own "sem papel" is stale: the monitor now reports an empty state, so no
        // bracket is shown.
        QTest::addRow("ready since the queue was read")
            << true << std::vector{Waiting(a, 1, "sem papel")} << QStringList{a, "", ""}
            << QStringList{"Informar Porta (/dev/usb/lp0): 1 aguardando"};
        QTest::addRow("a printer that does not confirm")
            << true << std::vector{Waiting(b, 1)} << QStringList{b, "", "não confirma"}
            << QStringList{"Informar Porta (socket://127.0.0.1:9100?escpos) [não confirma]: 1 aguardando"};
        // A printer with trouble but absent from the queue still gets a row, ending in "em dia"
        // instead of a count.
        QTest::addRow("printer in trouble with nothing waiting")
            << true << std::vector{Waiting(a, 1)} << QStringList{a, "", "", b, "desligada", ""}
            << QStringList{"Informar Porta (/dev/usb/lp0): 1 aguardando",
                           "Informar Porta (socket://127.0.0.1:9100?escpos) [desligada]: em dia"};
        // A printer with no trouble and nothing queued yields no row, even with a confirmation
        // known.
        QTest::addRow("ready printer with nothing waiting is not listed")
            << true << std::vector<QueuedDestination>{} << QStringList{b, "", "confirma impressão"} << QStringList{};
        // With the queue unreadable, its error row comes first and troubled printers are still
        // listed after it.
        QTest::addRow("queue unreadable, printer in trouble listed all the same")
            << false << std::vector<QueuedDestination>{} << QStringList{b, "tampa aberta", ""}
            << QStringList{"Fila de impressão indisponível: sem rede",
                           "Informar Porta (socket://127.0.0.1:9100?escpos) [tampa aberta]: em dia"};
    }
    void statesOverQueue()
    {
        QFETCH(bool, readable);
        QFETCH(std::vector<QueuedDestination>, queue);
        QFETCH(QStringList, states);
        QFETCH(QStringList, rows);
        PrinterStates monitored;
        // States come in triplets; the n + 2 bound ignores an incomplete trailing group, and the
        // first member is set only when the state text is empty, so {a, "", ""} records a printer
        // with no trouble.
        for (qsizetype n = 0; n + 2 < states.size(); n += 3)
            monitored.insert(Key(states[n]), {states[n + 1].isEmpty(), states[n + 1], states[n + 2]});
        // Collects the row texts in display order so whole lists can be compared.
        const auto shown = [](const PrintQueuePanel &panel) {
            auto *list = panel.findChild<QListWidget *>(QStringLiteral("PrintQueueDestinations"));
            QStringList texts;
            for (int row = 0; row < list->count(); ++row)
                texts << list->item(row)->text();
            return texts;
        };
        const auto showQueue = [&](PrintQueuePanel &panel) {
            if (readable)
                panel.Show(queue);
            else
                panel.ShowUnreadable(QStringLiteral("sem rede"));
        };

        // The states come after the queue, then before the next reading of it.
        PrintQueuePanel panel(nullptr);
        showQueue(panel);
        panel.ShowPrinterStates(monitored);
        QCOMPARE(shown(panel), rows);
        // Showing the same queue again must keep the monitor's states, including over a stale
        // state carried in the queue entry.
        showQueue(panel);
        QCOMPARE(shown(panel), rows);
    }
};

QTEST_MAIN(PrintQueuePanelTest)
#include "test_print_queue_panel.moc"
