#pragma once
// Which group queries of the per-table walk may return rows, decided in memory
// from the pending items read once. Every test errs only towards running the
// query: a skipped query must be one that could only have come back empty.
#include "db/field.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantro {

// The number the server makes of the text when comparing it with an integer
// column, where that is certain: blanks, an optional sign, one to nine digits,
// blanks. Decimals, exponents, other white space or longer numbers may round,
// overflow or raise there: nullopt, "unknown".
std::optional<int> SureWholeNumber(const QString &text);
// Texts the server finds equal have equal loose forms: '=' pads the shorter
// with blanks, and a handheld database with a case- or accent-insensitive
// collation would match more, never less. The text is taken as the
// statement carries it (Windows-1252).
QString LooseText(const QString &text);

// The pending items of one table key, reduced to what the group query tests.
class TableCandidates {
public:
    struct Item {
        std::optional<int> vend; // nullopt: may equal any waiter code
        std::optional<int> imp;  // nullopt: may equal any slot
    };
    explicit TableCandidates(std::vector<Item> items) : items_(std::move(items)) {}

    // waiterCode is SureWholeNumber of the waiter's code; an unknown code runs
    // every query, since the server may raise on it whatever the rows.
    bool MayHoldItems(std::optional<int> waiterCode, int slot) const;

private:
    std::vector<Item> items_;
};

class GroupCandidates {
public:
    // One row of the pending items query. NULL equals nothing, so a row with
    // a NULL mesa, vend or imp can never be in a group and is left out.
    void Add(const Field &mesa, const Field &vend, const Field &imp);
    bool Empty() const { return items_.empty(); }
    // The items that may be in this table key's groups. Rows marked during
    // the cycle never count: the walk gives the mark's key no turn.
    TableCandidates ForTable(const QString &tableKey) const;

private:
    struct Pending {
        QString looseMesa;
        TableCandidates::Item columns;
    };
    std::vector<Pending> items_;
};

} // namespace vantro
