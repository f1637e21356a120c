#pragma once
// How long the relay leaves a sick server alone. After a call it had to
// cancel, or an attach that failed on a server that took the connection, the
// next attach waits 15 s, then 30 s, then 60 s and every 60 s from then on,
// instead of coming every cycle: each attach a stuck server never finishes
// holds one more of its threads. A host that answered nothing at all costs
// nothing to try and is not held back.
#include <QDateTime>

namespace vantro {

class ReattachBackoff {
public:
    // A cancel or a failed attach at `now`: the next try waits one step longer.
    void Failed(const QDateTime &now);
    // A cycle went through: the next failure starts over at the first step.
    void Reset();
    bool Due(const QDateTime &now) const { return !nextTry_.isValid() || now >= nextTry_; }
    // Invalid when nothing is held back.
    const QDateTime &NextTry() const { return nextTry_; }

private:
    int failures_ = 0;
    QDateTime nextTry_;
};

} // namespace vantro
