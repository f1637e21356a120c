/*
 * Implements the set-aside list and the row identity it relies on. A handheld row is its
 * RDB$DB_KEY together with the text of every other field, so a new row that later takes the same
 * key does not match. Each list access holds the mutex. Discard lets go of the mutex while it
 * works on the database.
 */
#include "relay/set_aside.h"

#include "db/query.h"
#include "relay/relay_log.h"

#include <algorithm>

namespace vantro {

namespace {

const QString RelayKey = QStringLiteral("RELAY_KEY");

QString RowContents(const Query &row)
{
    QStringList fields;
    for (const QString &name : row.FieldNames()) {
        // RELAY_KEY is left out of the contents because it is already the dbKey; the name is
        // matched without regard to case.
        if (name.compare(RelayKey, Qt::CaseInsensitive) != 0)
            fields << row.FieldByName(name).AsText();
    }
    return fields.join(QChar(0x1f));
}

} // namespace

HandheldRow CurrentHandheldRow(const Query &items)
{
    return {CurrentRowKey(items), RowContents(items)};
}

QByteArray CurrentRowKey(const Query &items)
{
    return items.FieldByName(RelayKey).Raw().toByteArray();
}

bool SetAsideOrders::Holds(const HandheldRow &row) const
{
    const std::lock_guard lock(mutex_);
    return std::any_of(orders_.begin(), orders_.end(), [&](const SetAsideOrder &order) {
        return std::find(order.rows.begin(), order.rows.end(), row) != order.rows.end();
    });
}

void SetAsideOrders::Add(SetAsideOrder order)
{
    const std::lock_guard lock(mutex_);
    orders_.push_back(std::move(order));
}

std::vector<SetAsideOrder> SetAsideOrders::Orders() const
{
    const std::lock_guard lock(mutex_);
    return orders_;
}

bool SetAsideOrders::Retry(int index)
{
    const std::lock_guard lock(mutex_);
    if (index < 0 || size_t(index) >= orders_.size())
        return false;
    qCInfo(relayLog).noquote() << "pedido posto de lado da mesa" << orders_[index].tableKey
                               << "liberado para nova tentativa";
    // Erasing moves the later orders down by one, so an index taken from an earlier Orders() copy
    // may now name another order.
    orders_.erase(orders_.begin() + index);
    return true;
}

bool SetAsideOrders::Discard(int index, Connection &handheld)
{
    SetAsideOrder order;
    {
        const std::lock_guard lock(mutex_);
        if (index < 0 || size_t(index) >= orders_.size())
            return false;
        // Copied so the lock is not held during database calls; meanwhile the order may be retried
        // or discarded by another call.
        order = orders_[index];
    }
    Query row(handheld, Autocommit, QStringLiteral("Descartar"));
    for (const HandheldRow &held : order.rows) {
        const QString where = QStringLiteral(" from mesa where rdb$db_key = ?");
        row.Reopen(QStringLiteral("select mesa.*, mesa.rdb$db_key as RELAY_KEY") + where, {held.dbKey});
        // Deletes only when the row at that key still holds the same contents; a row that is gone
        // or has changed is left alone.
        if (!row.Eof() && CurrentHandheldRow(row) == held)
            row.Run(QStringLiteral("delete") + where, {held.dbKey});
    }
    const std::lock_guard lock(mutex_);
    // Matched by rows, not by index, because the list may have changed while it was unlocked; if
    // the order is already gone, nothing is erased.
    orders_.erase(std::remove_if(orders_.begin(), orders_.end(),
                                 [&](const SetAsideOrder &o) { return o.rows == order.rows; }),
                  orders_.end());
    qCWarning(relayLog).noquote() << "pedido posto de lado da mesa" << order.tableKey
                                  << "descartado:" << order.rows.size() << "item(ns) removido(s) do banco do palm";
    return true;
}

} // namespace vantro
