/*
 * Runs the wrapped viewer on the window's thread and blocks the calling thread until it returns,
 * rechecking every 100 ms whether that thread was asked to end.
 */
#include "app/window_thread_viewer.h"

#include "print/print_log.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

namespace vantro {

void WindowThreadViewer::Show(const PrintBuffer &buffer)
{
    // On the window's own thread, a queued call could not run while this thread waits, so the
    // viewer is called directly.
    if (QThread::currentThread() == window_.thread()) {
        viewer_.Show(buffer);
        return;
    }
    // Shared so the queued call can still release it after this method has given up waiting.
    auto closed = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        &window_,
        [viewer = &viewer_, buffer, closed] {
            viewer->Show(buffer);
            closed->release();
        },
        Qt::QueuedConnection);
    while (!closed->tryAcquire(1, 100)) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            qCWarning(lcPrint) << "parou de esperar o visualizador: o programa está fechando";
            return;
        }
    }
}

} // namespace vantro
