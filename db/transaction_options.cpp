/*
 * Builds the transaction parameter block from the lock time-out, the class's only setting.
 */
#include "db/transaction_options.h"

#include "db/firebird_client.h"

#include <algorithm>

namespace vantro {

TransactionOptions &TransactionOptions::LockTimeout(std::chrono::seconds timeout)
{
    // Debug builds stop on a value out of range; other builds clamp it, so 0 s becomes 1 s.
    Q_ASSERT(timeout.count() >= 1 && timeout.count() <= 32767);
    lockTimeout_ = std::clamp(timeout, std::chrono::seconds(1), std::chrono::seconds(32767));
    return *this;
}

std::vector<unsigned char> TransactionOptions::Block() const
{
    // 32767 fits in two bytes, so the upper two are always 0: 10 s gives 10, 0, 0, 0, and 300 s
    // gives 44, 1, 0, 0.
    const auto seconds = static_cast<unsigned>(lockTimeout_.count());
    // The time-out as the server reads a number: four bytes, lowest first.
    return {isc_tpb_version3,
            isc_tpb_write,
            isc_tpb_read_committed,
            isc_tpb_rec_version,
            isc_tpb_wait,
            isc_tpb_lock_timeout,
            4,
            static_cast<unsigned char>(seconds & 0xff),
            static_cast<unsigned char>((seconds >> 8) & 0xff),
            0,
            0};
}

} // namespace vantro
