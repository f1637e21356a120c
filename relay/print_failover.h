#pragma once
// Per selector, whether its tickets go to its backup destination: from when
// its primary fails with nothing sent, or keeps failing past the routing's
// failover time, until a check finds the primary answering again.
#include <QDateTime>

#include <array>
#include <chrono>
#include <optional>

namespace vantro {

// Times come from the cycle's clock (CycleContext::clock).
class PrintFailover {
public:
    bool OnBackup(int selector) const { return Valid(selector) && states_[std::size_t(selector)].onBackup; }
    // A send to the primary failed; true when the selector fails over now.
    bool PrimaryFailed(int selector, bool nothingSent, std::chrono::seconds failoverAfter, const QDateTime &now);
    // The primary took a ticket: its failing streak ends.
    void PrimaryTook(int selector);
    // The primary answers again: new tickets go to it.
    void BackToPrimary(int selector);

private:
    static bool Valid(int selector) { return selector >= 0 && selector < 5; }
    struct State {
        bool onBackup = false;
        std::optional<QDateTime> failingSince;
    };
    std::array<State, 5> states_;
};

} // namespace vantro
