#include "relay/stranded_orders.h"

#include "relay/group_candidates.h"
#include "relay/relay_log.h"
#include "relay/table_key.h"

#include <algorithm>

namespace vantro {

namespace {

const char *LogReason(StrandedReason reason)
{
    switch (reason) {
    case StrandedReason::NoOpenTable:
        return "its table has no open bill";
    case StrandedReason::UnknownWaiter:
        return "its waiter code matches no waiter";
    case StrandedReason::SlotOutOfRange:
        return "its printer slot is not 0 to 5";
    case StrandedReason::NoOpenBill:
        return "the table has no open bill";
    }
    return "";
}

QString Describe(const StrandedOrder &order)
{
    if (order.reason == StrandedReason::NoOpenBill)
        return QStringLiteral("bill request of table %1").arg(order.table);
    return QStringLiteral("pending item %1 of table %2, waiter %3, slot %4")
        .arg(order.product, order.table, order.waiterCode, order.slot);
}

// A code the server surely reads as this number, or one that may equal anything.
bool MayEqual(const std::optional<int> &code, const std::optional<int> &other)
{
    return !code || !other || *code == *other;
}

} // namespace

bool StrandedOrder::SameRow(const StrandedOrder &other) const
{
    return rowKey == other.rowKey && table == other.table && waiterCode == other.waiterCode && slot == other.slot
           && product == other.product;
}

std::optional<StrandedReason> WhyStranded(const PendingItem &item, const std::vector<QString> &tableKeys,
                                          const std::vector<QString> &waiterCodes)
{
    // Rows marked as relayed wait for their delete, not for a table.
    if (item.table && ComparedKey(*item.table) == QStringLiteral("EXCLUIR"))
        return std::nullopt;
    const bool tableOpen = item.table && std::any_of(tableKeys.begin(), tableKeys.end(), [&](const QString &key) {
                               return ComparedKey(key) != QStringLiteral("EXCLUIR")
                                      && LooseText(key) == LooseText(*item.table);
                           });
    if (!tableOpen)
        return StrandedReason::NoOpenTable;
    const std::optional<int> vend = item.waiterCode ? SureWholeNumber(*item.waiterCode) : std::nullopt;
    const bool waiterKnown = item.waiterCode
                             && std::any_of(waiterCodes.begin(), waiterCodes.end(),
                                            [&](const QString &code) { return MayEqual(vend, SureWholeNumber(code)); });
    if (!waiterKnown)
        return StrandedReason::UnknownWaiter;
    const std::optional<int> slot = item.slot ? SureWholeNumber(*item.slot) : std::nullopt;
    if (!item.slot || (slot && (*slot < 0 || *slot > 5)))
        return StrandedReason::SlotOutOfRange;
    return std::nullopt;
}

void StrandedOrders::Found(StrandedOrder order)
{
    found_.push_back(std::move(order));
}

void StrandedOrders::Settle(const QDateTime &now)
{
    for (StrandedOrder &order : found_) {
        const auto known = std::find_if(orders_.begin(), orders_.end(),
                                        [&](const StrandedOrder &listed) { return listed.SameRow(order); });
        order.since = known == orders_.end() ? now : known->since;
        if (known == orders_.end() || known->reason != order.reason) {
            qCWarning(relayLog).noquote() << Describe(order) << "cannot go out," << LogReason(order.reason)
                                          << "- left pending and listed in the window";
        }
    }
    for (const StrandedOrder &order : orders_) {
        if (std::none_of(found_.begin(), found_.end(), [&](const StrandedOrder &now) { return now.SameRow(order); }))
            qCInfo(relayLog).noquote() << Describe(order) << "is no longer held back";
    }
    orders_ = std::move(found_);
    found_.clear();
}

} // namespace vantro
