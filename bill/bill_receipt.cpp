/*
 * Builds the bill conference receipt into a PrintBuffer, line by line. WriteBillReceipt writes the
 * header, then one line per grouped item while summing the items total. Next come the delivery
 * fee, the service charge and the cover charge, each added to the grand total in that order. Then
 * it writes the prepaid amount, the split per person and the footer. The labels, service
 * percentage, cover per person and footer text all come from the receipt's setup lines.
 */
#include "bill/bill_receipt.h"

#include "config/numbers.h"
#include "config/regional.h"
#include "config/text.h"
#include "print/layout.h"
#include "print/print_buffer.h"

namespace vantro {
namespace {

const QString kDashes = QStringLiteral("-------------------------------------");
const QString kEquals = QStringLiteral("=====================================");

// Money with two decimals, padded to 12 columns.
QString Amount(double value)
{
    return PadNumber(QStringLiteral("######0.00"), 12, value);
}

// setup.INI line 1 when it is a number (even one reading as zero), else "0".
QString ServiceText(const LineFile &setup)
{
    const QString text = setup.Line(1);
    // A line such as 0,0 reads as a number and is not the text "0", so it passes here and prints a
    // service line of 0,00.
    return setup.exists && TryReadNumber(text) ? text : QStringLiteral("0");
}

// setup.INI line 2 rounded to cents, or "0" when that is not a number or zero.
QString CoverText(const LineFile &setup)
{
    const auto cover = TryReadNumber(setup.Line(2));
    if (!setup.exists || !cover)
        return QStringLiteral("0");
    // Comparing after rounding to cents makes a cover such as 0.004, which formats as 0,00, count
    // as zero.
    const QString text = Trimmed(PadNumber(QStringLiteral("#0.00"), 12, *cover));
    return ReadNumber(text) == 0 ? QStringLiteral("0") : text;
}

QString PersonsText(const QString &persons)
{
    const auto count = TryReadNumber(persons);
    return count && *count != 0 ? persons : QStringLiteral("0");
}

void WriteHeader(const BillReceipt &receipt, PrintBuffer &buffer)
{
    buffer.Add(QStringLiteral("    SIMPLES CONFERENCIA DA CONTA"));
    buffer.Add(QStringLiteral("        RELATORIO GERENCIAL"));
    buffer.Add(QStringLiteral("******* Documento nao fiscal ********"));
    buffer.Add(QStringLiteral("           Seja Bem Vindo"));
    // Centres the name in the 37-column rules. A 9-character name gives halfName (9+1)/2 = 5, so
    // 13 leading spaces.
    const int halfName = (int(Trimmed(receipt.establishmentName).size()) + 1) / 2;
    buffer.Add(RepeatChar(QStringLiteral(" "), 18 - halfName) + receipt.establishmentName);
    buffer.Add(kDashes);
    buffer.Add(QStringLiteral("Com/Mesa: ") + receipt.table);
    buffer.Add(QStringLiteral("Garcon....:") + receipt.waiterName);
    buffer.Add(QStringLiteral("Abertura  :") + receipt.openedAt);
    buffer.Add(QStringLiteral("Fechamento:") + Regional::ShortDate(receipt.closedAt.date()) + QStringLiteral("   ")
               + Regional::LongTime(receipt.closedAt.time()));
    buffer.Add(kEquals);
    buffer.Add(QStringLiteral("DESCRICAO          QTD  VALOR  TOTAL"));
    buffer.Add(kEquals);
}

// One line per bill line; returns the items total.
double WriteItems(const std::vector<BillItem> &lines, PrintBuffer &buffer)
{
    double total = 0;
    for (const BillItem &line : lines) {
        buffer.Add(ItemLine(line.name, NumberText(line.quantity), PadNumber(QStringLiteral("####0.00"), 8, line.price),
                            PadNumber(QStringLiteral("####0.00"), 9, line.quantity * line.price)));
        // The total adds the unrounded products, so it can differ by a cent from the sum of the
        // printed line totals.
        total += line.quantity * line.price;
    }
    return total;
}

// Delivery fee, service charge and cover charge; returns the grand total.
double WriteCharges(const BillReceipt &receipt, double itemsTotal, const QString &persons, PrintBuffer &buffer)
{
    double grandTotal = itemsTotal;
    // Checking the formatted text also drops amounts above 0.01 that still print as 0,01, such as
    // 0.012.
    if (receipt.delivery > 0.01 && Trimmed(Amount(receipt.delivery)) != QLatin1String("0,01")) {
        buffer.Add(LabelValueLine(QStringLiteral("Tx de Entrega"), Amount(receipt.delivery)));
        grandTotal += receipt.delivery;
    }
    if (ServiceText(receipt.setup) != QLatin1String("0")) {
        const double service = ReadNumber(receipt.setup.Line(1)) / 100 * grandTotal;
        buffer.Add(LabelValueLine(receipt.setup.Line(0), Amount(service)));
        grandTotal += service;
    }
    if (CoverText(receipt.setup) != QLatin1String("0")) {
        // Per person, and not subject to the service charge.
        const double cover = ReadNumber(receipt.setup.Line(2)) * ReadNumber(persons);
        buffer.Add(LabelValueLine(receipt.setup.Line(22), Amount(cover)));
        grandTotal += cover;
    }
    return grandTotal;
}

void WriteFooter(const LineFile &setup, PrintBuffer &buffer)
{
    buffer.Add(kDashes);
    for (int line : {10, 11}) {
        if (!Trimmed(setup.Line(line)).isEmpty())
            buffer.Add(setup.Line(line));
    }
    buffer.Add(kDashes);
    for (int i = 0; i < 8; ++i)
        buffer.Add(QString());
}

} // namespace

void WriteBillReceipt(const BillReceipt &receipt, const std::vector<BillItem> &lines, PrintBuffer &buffer)
{
    WriteHeader(receipt, buffer);
    const double itemsTotal = WriteItems(lines, buffer);
    buffer.Add(kEquals);
    // The items total is padded to 11 columns, one fewer than Amount's 12.
    buffer.Add(LabelValueLine(QStringLiteral("Total"), PadNumber(QStringLiteral("#0.00"), 11, itemsTotal)));

    // Persons that are "abc" or "0" become "0". That zeroes the cover (no cover line) and skips
    // the split.
    const QString persons = PersonsText(receipt.persons);
    const double grandTotal = WriteCharges(receipt, itemsTotal, persons, buffer);
    buffer.Add(LabelValueLine(QStringLiteral(" "), QStringLiteral("-------------")));
    buffer.Add(LabelValueLine(QStringLiteral("Total"), Amount(grandTotal)));
    buffer.Add(QString());
    buffer.Add(QString());

    // Shown, not subtracted from the printed total; the split is of what is left.
    if (receipt.paid != 0)
        buffer.Add(LabelValueLine(QStringLiteral("Antecipacao/Outros (-)"), Amount(receipt.paid)));
    const double count = ReadNumber(persons);
    // With a grand total of 127,50, a prepaid 27,50 and 4 persons, each person's share is 25,00.
    if (count != 0)
        buffer.Add(LabelValueLine(QStringLiteral("Desp p/Pessoas [") + persons + QStringLiteral("]"),
                                  Amount((grandTotal - receipt.paid) / count)));
    WriteFooter(receipt.setup, buffer);
}

} // namespace vantro
