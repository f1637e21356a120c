#pragma once
// The count after the service: every item the phones wrote once in the main
// database and once where its slot sends it (the ticket of kitchen printer 1
// or 2, or the kitchen monitor), every bill once on a receipt.
//
// A ticket or receipt headed "*** REIMPRESSAO ***" is a copy the program
// marked as possibly printed before (after a failed or interrupted send): it
// counts as the item's ticket when no other copy came out, and as a marked
// reprint otherwise. Doubled means two copies without that mark, two rows in
// the main database or a ticket at the wrong printer. A write the phone could
// not confirm counts when it reached the main database or a ticket, and must
// then be there once like any other.
#include "testkit/escpos_printer.h"
#include "testkit/soak/dinner_service.h"

#include <QStringList>

namespace vantro {
class Connection;
}

namespace vantro::soak {

struct Printouts {
    QList<test::EscPosPrinter::Job> kitchen1; // slot 1
    QList<test::EscPosPrinter::Job> kitchen2; // slot 2
    QList<test::EscPosPrinter::Job> receipts;
};

struct Tally {
    int items = 0;
    int bills = 0;
    int itemsLost = 0;
    int itemsDoubled = 0;
    int billsLost = 0;
    int billsDoubled = 0;
    int reprints = 0;     // marked copies beyond the first
    int unconfirmed = 0;  // writes the phones could not confirm
    QStringList evidence; // the first few faults, one line each
};

Tally Count(const std::vector<WrittenItem> &items, const std::vector<WrittenBill> &bills, const Printouts &printouts,
            Connection &main, Connection &handheld);

} // namespace vantro::soak
