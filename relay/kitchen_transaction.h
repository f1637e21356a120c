#pragma once
// The kitchen phase's transaction: its ticket groups share one transaction
// over both databases, committed in two phases once after the last group (a
// commit costs far more than a statement). Each group runs inside a
// savepoint of its own, so a group that fails on its data is undone alone
// and the others stay; either a group is relayed whole, or nothing of it
// happened. The poll cycle makes it, passes it to the walk and commits it.
#include "db/query.h"
#include "db/two_phase_transaction.h"
#include "relay/cycle_context.h"
#include "relay/print_queue.h"

#include <memory>
#include <optional>
#include <vector>

namespace vantro {

// A ticket group the transaction holds, known to be relayed once it commits.
struct RelayedGroup {
    QString orderNumber;
    QString tableKey;
    QString waiterCode;
    int slot = 0;
    int items = 0;
    QStringList destinations;             // the texts of the destinations its ticket was queued for
    bool hasCard = false;                 // the kitchen display's card was written with it
    std::vector<ClaimedPrintJob> tickets; // its ticket's jobs, sent once the transaction commits
};

class KitchenTransaction {
public:
    // Nothing starts on the servers until a statement runs in it, so a
    // phase with no group to claim costs no transaction.
    explicit KitchenTransaction(CycleContext &context);
    // Abandons what was not committed: rolled back, or left to limbo
    // recovery when the first commit phase had begun.
    ~KitchenTransaction();
    KitchenTransaction(const KitchenTransaction &) = delete;
    KitchenTransaction &operator=(const KitchenTransaction &) = delete;

    // The statements that run in this transaction, on the main and the
    // handheld database; the first use starts it on both servers. Valid
    // until the commit.
    Query &Main();
    Query &Handheld();
    // Marks where a group's changes begin.
    void BeginGroup();
    // Undoes everything the current group did since BeginGroup.
    void UndoGroup();
    void AddRelayed(RelayedGroup group) { relayed_.push_back(std::move(group)); }
    const std::vector<RelayedGroup> &Relayed() const { return relayed_; }

    // Prepares and commits what the groups did; false when it never started.
    bool Commit();

private:
    void Start();
    void OnBoth(const QString &sql);

    CycleContext &context_;
    std::unique_ptr<TwoPhaseTransaction> transaction_;
    std::optional<Query> main_;     // in transaction_, while it is open
    std::optional<Query> handheld_; // in transaction_, while it is open
    std::vector<RelayedGroup> relayed_;
};

} // namespace vantro
