#pragma once
// The report viewer as the relay's thread calls it: the viewer opens on the
// window's thread, and the relay waits until it is closed, as a modal viewer
// makes its caller wait.
#include "print/print_system.h"

#include <QObject>

namespace vantro {

class WindowThreadViewer final : public ReportViewer {
public:
    // viewer runs on window's thread.
    WindowThreadViewer(ReportViewer &viewer, QObject &window) : viewer_(viewer), window_(window) {}
    // Gives up waiting when the relay's thread is asked to end.
    void Show(const PrintBuffer &buffer) override;

private:
    ReportViewer &viewer_;
    QObject &window_;
};

} // namespace vantro
