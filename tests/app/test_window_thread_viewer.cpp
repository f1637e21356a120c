// The relay's thread shows a report through the window's thread and waits
// for the viewer to close, unless the program is closing.
#include "app/window_thread_viewer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace vantro;

namespace {

class ThreadNotingViewer final : public ReportViewer {
public:
    void Show(const PrintBuffer &buffer) override
    {
        shownOn = QThread::currentThread();
        lines = buffer.lines;
        closed = true;
    }
    QThread *shownOn = nullptr;
    QStringList lines;
    std::atomic<bool> closed = false;
};

} // namespace

class WindowThreadViewerTest : public QObject {
    Q_OBJECT
private slots:
    void showsOnTheWindowsThreadAndWaits()
    {
        ThreadNotingViewer viewer;
        QObject window;
        WindowThreadViewer relayViewer(viewer, window);
        std::atomic<bool> returned = false;
        bool closedBeforeReturn = false;
        QThread *relay = QThread::create([&] {
            PrintBuffer buffer;
            buffer.lines = {QStringLiteral("PEDIDO       :1")};
            relayViewer.Show(buffer);
            closedBeforeReturn = viewer.closed;
            returned = true;
        });
        relay->start();
        QTRY_VERIFY(returned);
        relay->wait();
        delete relay;
        QCOMPARE(viewer.shownOn, QThread::currentThread());
        QCOMPARE(viewer.lines, QStringList{"PEDIDO       :1"});
        QVERIFY(closedBeforeReturn);
    }

    // Closing the program while a report waits for the window: the relay
    // stops waiting instead of holding the close.
    void givesUpWhenTheThreadMustEnd()
    {
        ThreadNotingViewer viewer;
        QObject window;
        WindowThreadViewer relayViewer(viewer, window);
        QThread *relay = QThread::create([&] { relayViewer.Show({}); });
        relay->start();
        relay->requestInterruption(); // this thread never turns its event loop meanwhile
        QVERIFY(relay->wait(10000));
        delete relay;
        QVERIFY(!viewer.closed);
    }
};

QTEST_MAIN(WindowThreadViewerTest)
#include "test_window_thread_viewer.moc"
