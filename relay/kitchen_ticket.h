#pragma once
// The kitchen ticket in the print buffer: header with a running order number,
// then one block of lines per item.
#include "relay/handheld_rows.h"
#include "relay/kitchen_transaction.h"

namespace vantro {

// Refreshes the in-memory copy of ImpPalm.INI when the file exists, sets the
// font size, draws the order number and writes the five header lines;
// returns the order number.
QString StartKitchenTicket(CycleContext &context, const QString &tableKey, const QString &waiterName);
// The complements the phone wrote for each item (none when it has no id),
// read in the transaction, a few items per statement; each item's in the
// order its own look-up by id would return them.
std::vector<QStringList> ReadComplements(KitchenTransaction &transaction, const std::vector<GroupRow> &items);
// The item's lines: its name, quantity and code, complements and note, and
// the allergy words found in them, when any.
void AppendItemBlock(PrintBuffer &ticket, const GroupRow &item, const QStringList &complements,
                     const QStringList &allergies);
// The same block from texts: the product's name, its quantity line
// (QuantityLine), complements, the note as the phone wrote it and the
// allergy words.
void AppendItemBlock(PrintBuffer &ticket, const QString &productName, const QString &quantityLine,
                     const QStringList &complements, const QString &note, const QStringList &allergies);
// "!! ALERGIA: LEITE, CAMARÃO": printed so no cook misses it (print/alert_line.h).
QString AllergyLine(const QStringList &allergies);

// The five header lines: order number, table, waiter, date and time, a rule.
QStringList KitchenTicketHeader(const QString &orderNumber, const QString &tableKey, const QString &waiterName,
                                const QDateTime &at);
// Order number from ROOT/bares/pedido.INI ("1" when missing or not a whole
// number); the file then holds the next one.
QString DrawOrderNumber(const InstallRoot &root);
// Product name, every letter upper-cased, in lines of 27, or one line per "##" part with its
// fraction prefix.
QStringList ItemNameLines(const QString &productName);
// "QTD: " and the quantity ("0.##") in 5 columns, then " COD:" and the code.
QString QuantityLine(double quantity, const QString &code);
// The note without apostrophes and accents, in lines of 34; none for an empty
// note or "** Sem complemento **".
QStringList NoteLines(const QString &note);

} // namespace vantro
