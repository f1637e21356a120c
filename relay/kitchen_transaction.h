#pragma once
// The kitchen phase's ticket groups share one transaction over both
// databases, committed in two phases once after the last group: a commit
// costs far more than a statement. Each group runs inside a savepoint of its
// own, so a group that fails on its data is undone alone and the others
// stay; either a group is relayed whole, or nothing of it happened.
#include "relay/cycle_context.h"

namespace vantro {

// Opens the phase's transaction, once.
void OpenKitchenTransaction(CycleContext &context);
// Marks where a group's changes begin.
void BeginGroup(CycleContext &context);
// Undoes everything the current group did since BeginGroup.
void UndoGroup(CycleContext &context);
// Prepares and commits what the groups did, logs them, then sends their
// tickets from the print queue. Nothing happens when no group ran.
void CommitKitchenPhase(CycleContext &context);
// After a failure: rolls the phase back, or leaves it to limbo recovery when
// the first commit phase had begun.
void AbandonKitchenPhase(CycleContext &context) noexcept;

} // namespace vantro
