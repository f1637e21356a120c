#pragma once
// What a transaction asks of the server, built by name instead of as the
// client library's parameter bytes. Every transaction of this program reads
// and writes, and reads the newest committed version of each row (read
// committed): a row another client changed and committed meanwhile is seen
// as it is now. What differs is how long a row that another transaction
// holds is waited for before the statement fails as a conflict.
#include <chrono>
#include <vector>

namespace vantro {

class TransactionOptions {
public:
    // A row held elsewhere is waited for this long at most (whole seconds,
    // 1 to 32767); 10 s unless set.
    TransactionOptions &LockTimeout(std::chrono::seconds timeout);
    std::chrono::seconds LockTimeout() const { return lockTimeout_; }

    // The parameter block the client library takes (db/*.cpp hand it on).
    std::vector<unsigned char> Block() const;

private:
    std::chrono::seconds lockTimeout_{10};
};

} // namespace vantro
