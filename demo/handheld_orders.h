#pragma once
// Writes into the handheld database what the phones' web application writes:
// pending order items and bill requests.
#include "demo/menu.h"

#include <QList>
#include <QString>

#include <functional>

namespace vantro {
class Connection;
}

namespace vantro::demo {

struct Order {
    QString tableKey; // the table as the relay derives it from CabMesa (12 -> 000012)
    int slot = 1;     // printer slot 0 to 5
    QString waiter;   // a code of the main database's vendedor
    std::vector<MenuItem> items;
};

// One above every id in use. Relayed rows are deleted but their complement
// lines stay, so an id taken from mesa alone would be reused and the new item
// would inherit the old item's complements. Phones writing at once need ids
// of their own: they draw from one counter started here.
long long NextId(Connection &handheld);
using IdSource = std::function<long long(Connection &handheld)>;

// One pending row (COZINHA "9") per item, each followed by its complement
// lines; returns the new ids.
QList<long long> PlaceOrder(Connection &handheld, const Order &order, const IdSource &nextId = NextId);

// A bill request (COZINHA "7") for the table exactly as CabMesa names it.
long long RequestBill(Connection &handheld, const QString &table, int persons, const IdSource &nextId = NextId);

} // namespace vantro::demo
