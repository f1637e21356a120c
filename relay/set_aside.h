#pragma once
// Ticket groups held back because of their own data (a value the back office
// cannot store): their rows stay pending but are skipped, so every other
// order keeps flowing, until the staff retry or discard them.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <mutex>
#include <vector>

namespace vantro {

class Connection;
class Query;

// A handheld row as the relay found it: its place in the table and what it
// held, so a row that later takes the same place is not mistaken for it.
struct HandheldRow {
    QByteArray dbKey;
    QString contents;
    bool operator==(const HandheldRow &) const = default;
};

// The current row of a group query, which selects the row's RDB$DB_KEY as RELAY_KEY.
HandheldRow CurrentHandheldRow(const Query &items);
// Its RDB$DB_KEY alone.
QByteArray CurrentRowKey(const Query &items);

struct SetAsideOrder {
    QString tableKey;
    QString waiterName;
    int slot = 0;
    QStringList itemNames;
    QString reason;
    QDateTime since;
    std::vector<HandheldRow> rows;
};

class SetAsideOrders {
public:
    bool Holds(const HandheldRow &row) const;
    void Add(SetAsideOrder order);
    std::vector<SetAsideOrder> Orders() const;
    // Back to pending: the next cycle tries the order again.
    bool Retry(int index);
    // Removes the order's rows from the handheld database (those still
    // holding what was set aside) and forgets it.
    bool Discard(int index, Connection &handheld);

private:
    mutable std::mutex mutex_;
    std::vector<SetAsideOrder> orders_;
};

} // namespace vantro
