#pragma once
// Items of one bill gathered in the in-memory table `TabJunta`: equal items
// (same code, name and price to the cent) merged into one line when the
// back-office option asks for it, read back in merge-key order.
#include <QString>

namespace vantro {

class MemTable;
class Query;

struct BillItem {
    QString code;
    QString name;
    double price = 0;
    double quantity = 0;
};

// "S" when bit 2048 of the back-office option SCC5 is set: merge equal items.
QString MergeSwitch(long long scc5);
// Trimmed code, a blank, the name as read, a blank, the price right-aligned
// in 8 columns: "1023 PIZZA CALABRESA    35,00".
QString MergeKey(const BillItem &item);

// Recreates the table empty with fields INDEX (60), codigo (14), quant,
// valor, nomep (30) and ID, ordered by INDEX.
void ResetGrouping(MemTable &grouping);
// Merges into the row with the same key when the switch is "S", else appends.
// A key longer than the stored 60 characters never matches, so such items
// are listed separately rather than merged with a different price.
void AddToGrouping(MemTable &grouping, const BillItem &item, const QString &mergeSwitch);
// Reset, then every row of the open item query (CODIGO, NomeP, Valor, Quant).
void GroupBillItems(Query &items, const QString &mergeSwitch, MemTable &grouping);

} // namespace vantro
