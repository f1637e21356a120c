#pragma once
// What a delivery's sends did to their queue rows, written once they are all
// done: one statement for up to a batch of jobs, so one transaction.
#include "relay/queued_job.h"

#include <vector>

namespace vantro {

class Connection;

class QueueOutcomes {
public:
    // The row as the job now stands (state, attempts, copy flag, error,
    // printer job, route); a later note of the same job replaces it. A
    // printed job also drops its destination's earlier printed rows: the
    // last one stays for a reprint.
    void Note(const QueuedJob &job);
    bool Empty() const { return rows_.empty(); }
    // Writes and forgets what was noted.
    void Write(Connection &main, const QByteArray &owner);

private:
    struct Row {
        int id;
        bool printed;
        QVariantList values; // in the order of the update's marks
    };
    std::vector<Row> rows_;
};

} // namespace vantro
