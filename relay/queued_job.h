#pragma once
// One print queue job as a delivery handles it: read from its row, or held
// from the transaction that queued it, and where it goes now.
#include "relay/print_queue.h"
#include "upgrade/queue_states.h"

#include <optional>

namespace vantro {

class Query;

struct QueuedJob {
    int id = 0;
    Sender sender = Sender::Kitchen;
    int selector = -1;
    QString destination, portPath, orderNumber, table;
    QueueState state = QueueState::Waiting;
    QString printer;
    Destination target; // where destination and portPath lead
    int job = 0;
    int attempts = 0;    // made, this delivery's included
    int rowAttempts = 0; // as TENTATIVAS holds them
    // An earlier attempt may have put a copy out: bytes reached the port, a
    // printer accepted the job, or the program stopped while sending. Rows
    // from before the column: any attempt.
    bool copyMayExist = false;
    // On the selector's backup: the primary it stands in for, as the ticket
    // names it; empty on the primary.
    QString standsFor;
    QString error; // ERRO: the latest failure or warning
    // The route a claim the row holds was written for and no attempt has
    // used yet: the one written with the job in its transaction.
    std::optional<QString> claimedRoute;
    bool printed = false;
    std::optional<PrintBuffer> buffer; // read when it is first sent

    // A row as the delivery's reading gives it (without its text).
    explicit QueuedJob(const Query &row);
    // A job just queued claimed for the delivery after its commit.
    explicit QueuedJob(const ClaimedPrintJob &claimed);

    // Where it goes now: its selector's primary, or its backup while the
    // selector is failed over; a job that may have come out of the backup
    // stays there, so no ticket prints on both.
    void Route(const Routing &routing, const PrintFailover &failover);
    bool HasBackup(const Routing &routing) const;
    // Destination, port path and the primary stood in for, as one text.
    QString RouteKey() const;

    QString Key() const; // the destination's, as the printer monitor keys it
    QString Where() const;
    QString Describe() const;

private:
    void FollowSelector(const Routing &routing);
};

} // namespace vantro
