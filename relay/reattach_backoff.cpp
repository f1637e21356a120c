/*
 * Spaces out reattach attempts after failures: each failure pushes the next try one step later,
 * and a reset clears both.
 */
#include "relay/reattach_backoff.h"

#include <algorithm>
#include <array>

namespace vantro {

namespace {

constexpr std::array kStepSeconds{15, 30, 60};

} // namespace

void ReattachBackoff::Failed(const QDateTime &now)
{
    // Failures 0, 1, 2 wait 15, 30, 60 s; from then on the last step, 60 s, repeats.
    nextTry_ = now.addSecs(kStepSeconds[std::min<size_t>(failures_, kStepSeconds.size() - 1)]);
    ++failures_;
}

void ReattachBackoff::Reset()
{
    failures_ = 0;
    nextTry_ = {};
}

} // namespace vantro
