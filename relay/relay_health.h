#pragma once
// Whether the relay is working, and since when it is not: what the window's
// status line and the log show during an outage.
#include <QDateTime>
#include <QString>

namespace vantro {

struct RelayStatus {
    bool failing = false;
    QString error;        // text of the latest failure
    QDateTime since;      // first failure of the outage
    int failedCycles = 0; // in this outage
    QDateTime nextTry;    // the sick server is left alone until then; invalid: tried every cycle
};

class RelayStatusView {
public:
    virtual ~RelayStatusView() = default;
    // Every change: a failure, a further failure, the recovery.
    virtual void ShowRelayStatus(const RelayStatus &status) = 0;
    // Once per outage, at its first failure: a person should know.
    virtual void AlertOutage(const RelayStatus &status) = 0;
};

} // namespace vantro
