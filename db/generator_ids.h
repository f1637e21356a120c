#pragma once
// Ids drawn from a generator, several in one step.
#include <QString>

namespace vantro {

class Query;

// The first of `count` consecutive values of `generator`, drawn in one
// statement on `statement` (in whatever transaction it names) by a select
// over a table of one row. Raises DatabaseError naming the table when it
// has no row: every id would be the same.
long long DrawIds(Query &statement, const QString &generator, const QString &oneRowTable, int count);

} // namespace vantro
