#pragma once
// SIGTERM and SIGINT end the program the way closing it does: the window's
// close handler, or the service's stop, stops the web server first. The
// database client library installs its own handlers for these signals when
// it connects (and then merely shuts its connections down), so this is
// installed afterwards.
#include <QObject>

#include <functional>

namespace vantro {

class StopSignals : public QObject {
public:
    // On the next SIGTERM or SIGINT runs `stop` on the event loop, then ends
    // the loop. One instance per process.
    StopSignals(QObject &owner, std::function<void()> stop);
    ~StopSignals() override;
};

} // namespace vantro
