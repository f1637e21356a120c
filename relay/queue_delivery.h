#pragma once
// Sends one queued job at a time to where it is routed and notes what became
// of it; the rows learn it in one statement once the sends are done
// (Finish). A claim, where a job needs one, is written on its own before its
// send. relay/print_delivery.cpp decides the order and the failover.
#include "relay/queue_outcomes.h"

namespace vantro {

// How a send ended; a destination that failed keeps its later jobs waiting.
enum class SendOutcome { Taken, FailedNothingSent, FailedCopyMayExist, Skipped };

class QueueDelivery {
public:
    explicit QueueDelivery(CycleContext &context) : context_(context), main_(context.datasets.Logon) {}

    // Jobs a printer has and that are followed again next time.
    int AtPrinters() const { return atPrinters_; }

    SendOutcome Send(QueuedJob &job);
    // A claim written with the job that no attempt used is taken back.
    void Unclaim(const QueuedJob &job);
    // Writes what the sends did; also when a send failed on the database,
    // so what went out is not sent again.
    void Finish();

private:
    bool ReadText(QueuedJob &job);
    // False when another delivery took the job first.
    bool Claim(QueuedJob &job);
    bool Follow(QueuedJob &job);
    void MarkPrinted(QueuedJob &job, bool reprint);

    CycleContext &context_;
    Connection &main_;
    QueueOutcomes outcomes_;
    int atPrinters_ = 0;
};

} // namespace vantro
