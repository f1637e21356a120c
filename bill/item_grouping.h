#pragma once
// The lines of one bill: equal items (same code, name and price to the cent)
// merged into one line when the back-office option asks for it, in the
// order of their merge keys.
#include <QString>
#include <vector>

namespace vantro {

struct BillItem {
    QString code;
    QString name;
    double price = 0;
    double quantity = 0;
};

// Bit 2048 of the back-office option SCC5: merge equal items.
bool MergesEqualItems(long long scc5);
// Trimmed code, a blank, the name as read, a blank, the price right-aligned
// in 8 columns: "1023 PIZZA CALABRESA    35,00".
QString MergeKey(const BillItem &item);

// One line per item, or per group of equal items when merging, ordered by
// the first 60 characters of the merge key (equal ones as they came); codes
// keep 14 characters and names 30, as the receipt has room for. A key
// longer than 60 characters never merges, so a cut price cannot fold two
// prices into one.
std::vector<BillItem> GroupBillItems(const std::vector<BillItem> &items, bool mergeEqualItems);

} // namespace vantro
