#pragma once
// Text of the bill conference receipt: title, bill header, grouped items,
// fees and charges, split per person and footer.
#include "config/line_file.h"

#include <QDateTime>
#include <QString>

namespace vantro {

class MemTable;
struct PrintBuffer;

struct BillReceipt {
    QString establishmentName;
    QString table;   // the request's Mesa
    QString persons; // the request's Quant as text; zero or not a number: no split
    QString waiterName;
    QString openedAt; // the bill header's Hora as text
    QDateTime closedAt;
    double delivery = 0; // the bill header's Delivery
    double paid = 0;     // the bill header's Valor: already paid or other deductions
    LineFile setup;      // setup.INI: labels, service %, cover per person, footer
};

// Appends the receipt's lines to the buffer, the items read from the
// grouping in index order.
void WriteBillReceipt(const BillReceipt &receipt, MemTable &grouping, PrintBuffer &buffer);

} // namespace vantro
