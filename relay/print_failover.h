#pragma once
// Per selector, whether its tickets go to its backup destination: from when
// its primary fails with nothing sent, or keeps failing past the routing's
// failover time, until a check finds the primary answering again.
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace vantro {

class PrintFailover {
public:
    using Clock = std::chrono::steady_clock;

    bool OnBackup(int selector) const { return Valid(selector) && states_[std::size_t(selector)].onBackup; }
    // A send to the primary failed; true when the selector fails over now.
    bool PrimaryFailed(int selector, bool nothingSent, std::chrono::seconds failoverAfter, Clock::time_point now);
    // The primary took a ticket: its failing streak ends.
    void PrimaryTook(int selector);
    // The primary answers again: new tickets go to it.
    void BackToPrimary(int selector);

private:
    static bool Valid(int selector) { return selector >= 0 && selector < 5; }
    struct State {
        bool onBackup = false;
        std::optional<Clock::time_point> failingSince;
    };
    std::array<State, 5> states_;
};

} // namespace vantro
