#pragma once
// Writes into the handheld database what the phones' web application writes:
// pending order items and bill requests.
#include "demo/menu.h"

#include <QList>
#include <QString>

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

// One pending row (COZINHA "9") per item, each followed by its complement
// lines; returns the new ids.
QList<long long> PlaceOrder(Connection &handheld, const Order &order);

// A bill request (COZINHA "7") for the table exactly as CabMesa names it.
long long RequestBill(Connection &handheld, const QString &table, int persons);

} // namespace vantro::demo
