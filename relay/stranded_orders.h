#pragma once
// Pending items that no cycle can relay as things stand: an item whose table
// has no open bill, whose waiter code is unknown or whose slot is not 0 to
// 5. Their rows are left as they are, so a table opened later relays them;
// meanwhile the staff see them listed, and the log names each once.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace vantro {

enum class StrandedReason { NoOpenTable, UnknownWaiter, SlotOutOfRange };

struct StrandedOrder {
    QByteArray rowKey; // the handheld row's RDB$DB_KEY
    QString table;     // mesa as the phone wrote it
    QString waiterCode;
    QString slot;
    QString product;
    StrandedReason reason = StrandedReason::NoOpenTable;
    QDateTime since; // when the relay first found it stranded

    // The same row holding the same order, whatever the reason now.
    bool SameRow(const StrandedOrder &other) const;
};

// A pending item as the pending work query read it; a NULL column is nullopt.
struct PendingItem {
    QByteArray rowKey;
    std::optional<QString> table;
    std::optional<QString> waiterCode;
    std::optional<QString> slot;
    QString product;
};

// Why no group of these open tables (keys) and waiters (codes) can take the
// item, or nullopt when one may. Compared as the group query's server would,
// erring towards "may": a listed item is one that surely stays.
std::optional<StrandedReason> WhyStranded(const PendingItem &item, const std::vector<QString> &tableKeys,
                                          const std::vector<QString> &waiterCodes);

// What the staff see; the relay's thread alone uses it.
class StrandedOrders {
public:
    // During a cycle.
    void Found(StrandedOrder order);
    // At the end of a cycle that ran whole: the list becomes what it found.
    // Orders new to the list, or stranded for another reason now, are
    // logged; those that left it are logged as relayable or gone.
    void Settle(const QDateTime &now);
    // A cycle that failed found too little: the list stays as it was.
    void ForgetFound() { found_.clear(); }
    const std::vector<StrandedOrder> &Orders() const { return orders_; }

private:
    std::vector<StrandedOrder> orders_;
    std::vector<StrandedOrder> found_;
};

} // namespace vantro
