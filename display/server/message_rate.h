#pragma once
// At most so many messages a second from one socket, as a bucket of tokens:
// a burst of a second's worth passes, then one per fraction of a second.
#include <QElapsedTimer>

#include <algorithm>

namespace vantro {

class MessageRate {
public:
    explicit MessageRate(int perSecond) : perSecond_(perSecond), tokens_(perSecond) { clock_.start(); }

    // Counts one message; false when it is over the rate.
    bool Take()
    {
        const qint64 now = clock_.nsecsElapsed();
        tokens_ = std::min<double>(perSecond_, tokens_ + double(now - last_) * perSecond_ / 1e9);
        last_ = now;
        if (tokens_ < 1.0)
            return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    int perSecond_;
    double tokens_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
};

} // namespace vantro
