#pragma once
// Text of the bill conference receipt: title, bill header, grouped items,
// fees and charges, split per person and footer.
#include "bill/item_grouping.h"
#include "config/line_file.h"

#include <QDateTime>
#include <QString>

namespace vantro {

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

// Appends the receipt's lines to the buffer, one per bill line as grouped.
void WriteBillReceipt(const BillReceipt &receipt, const std::vector<BillItem> &lines, PrintBuffer &buffer);

} // namespace vantro
