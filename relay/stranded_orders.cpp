/*
 * Decides why a pending item cannot be relayed, and keeps the staff's list of such items from one
 * cycle to the next. During a cycle, Found collects entries into found_. Settle then replaces the
 * list with them, carrying over since from any earlier entry that matches by SameRow, and logs
 * entries that are new, that changed reason, or that left the list.
 */
#include "relay/stranded_orders.h"

#include "relay/group_candidates.h"
#include "relay/handheld_rows.h"
#include "relay/relay_log.h"

#include <algorithm>

namespace vantro {

namespace {

const char *LogReason(StrandedReason reason)
{
    switch (reason) {
    case StrandedReason::NoOpenTable:
        return "sua mesa não tem conta aberta";
    case StrandedReason::UnknownWaiter:
        return "seu código de garçom não é de nenhum garçom";
    case StrandedReason::SlotOutOfRange:
        return "seu setor de impressão não é de 0 a 5";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

QString Describe(const StrandedOrder &order)
{
    return QStringLiteral("item pendente %1 da mesa %2, garçom %3, setor %4")
        .arg(order.product, order.table, order.waiterCode, order.slot);
}

// A code the server surely reads as this number, or one that may equal anything.
bool MayEqual(const std::optional<int> &code, const std::optional<int> &other)
{
    // An unknown value on either side counts as a match, so an item whose code might still match
    // on the server is never stranded.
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
    if (item.table && IsRelayedMark(*item.table))
        return std::nullopt;
    const bool tableOpen = item.table && std::any_of(tableKeys.begin(), tableKeys.end(), [&](const QString &key) {
                               // A key carrying the relayed mark is not an open table; both sides
                               // go through LooseText before they are compared.
                               return !IsRelayedMark(key) && LooseText(key) == LooseText(*item.table);
                           });
    if (!tableOpen)
        return StrandedReason::NoOpenTable;
    // Example: if SureWholeNumber reads both "7" and "07" as 7, they match. A code it cannot read
    // matches any listed code. A NULL code, or an empty list of codes, matches none.
    const std::optional<int> vend = item.waiterCode ? SureWholeNumber(*item.waiterCode) : std::nullopt;
    const bool waiterKnown = item.waiterCode
                             && std::any_of(waiterCodes.begin(), waiterCodes.end(),
                                            [&](const QString &code) { return MayEqual(vend, SureWholeNumber(code)); });
    if (!waiterKnown)
        return StrandedReason::UnknownWaiter;
    const std::optional<int> slot = item.slot ? SureWholeNumber(*item.slot) : std::nullopt;
    // A NULL slot strands the item, but a slot that is not a sure whole number might still be in
    // range, so it passes.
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
        // A row that was already listed keeps its first since, even when its reason changes.
        order.since = known == orders_.end() ? now : known->since;
        if (known == orders_.end() || known->reason != order.reason) {
            qCWarning(relayLog).noquote() << Describe(order) << "não pode sair," << LogReason(order.reason)
                                          << "- fica pendente e listado na janela";
        }
    }
    for (const StrandedOrder &order : orders_) {
        if (std::none_of(found_.begin(), found_.end(), [&](const StrandedOrder &now) { return now.SameRow(order); }))
            qCInfo(relayLog).noquote() << Describe(order) << "não está mais retido";
    }
    // Cleared after the move, so found_ is surely empty for the next cycle.
    orders_ = std::move(found_);
    found_.clear();
}

} // namespace vantro
