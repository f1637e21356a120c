#pragma once
// What the relay keeps from one cycle to the next, besides the databases and
// the order counter: its name in limbo transactions, the groups set aside,
// the widths of the back office's text columns, and a hook at each step.
#include "relay/set_aside.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <optional>

namespace vantro {

// Points of one ticket group at which a test may interrupt the relay.
enum class RelayStep {
    GroupClaimed,  // the group's rows are read and locked
    BeforeCopy,    // an item's monitor rows are written, its copy not yet
    CopyWritten,   // an item is copied, not yet marked
    Prepared,      // between the two commit phases
    Committed,     // both databases committed, ticket not yet sent
};

struct RelayState {
    explicit RelayState(QByteArray owner = {}) : owner(std::move(owner)) {}

    // Begins the description of every transaction this relay prepares;
    // recovery resolves only limbo transactions that carry it.
    QByteArray owner;
    // How long a group waits for a row another relay or client holds
    // before it leaves the group to a later cycle.
    int lockTimeoutSeconds = 1;
    SetAsideOrders setAside;
    // Character widths of the copy's text columns ("MESA.NOMEP"), read once
    // per attach; nullopt until read.
    std::optional<QHash<QString, int>> columnWidths;
    std::function<void(RelayStep)> onStep;
    // Rows marked "EXCLUIR" may await their delete: at start (an earlier run
    // may have left some), after a cycle marked rows, while a delete fails.
    bool marksToDelete = true;

    void Step(RelayStep step) const
    {
        if (onStep)
            onStep(step);
    }
};

// "vantro-relay HOST ROOT": the same installation on the same machine after a
// restart, and nobody else.
QByteArray RelayOwner(const QString &installRoot);

} // namespace vantro
