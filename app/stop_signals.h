#pragma once
// SIGTERM and SIGINT close the main window, so the close handler stops the
// web server as it does for the Fechar button. The database client library
// installs its own handlers for these signals when it connects (and then
// merely shuts its connections down), so this is installed afterwards.
#include <QObject>

class QWidget;

namespace vantro {

class StopSignals : public QObject {
public:
    // Closes `window` on the next SIGTERM or SIGINT. One instance per process.
    explicit StopSignals(QWidget &window);
    ~StopSignals() override;
};

} // namespace vantro
