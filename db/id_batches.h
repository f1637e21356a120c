#pragma once
// A list of ids for "in (...)" in a few fixed shapes, bound to ? marks, so
// that each shape's statement is prepared once and kept however the list
// varies: at most 64 ids a statement, in 1, 8 or 64 marks, the marks left
// over NULL (which matches no row).
#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

namespace vantro {

struct IdBatch {
    QString marks;       // "?,?,?,?,?,?,?,?"
    QVariantList values; // one per mark
};

// Nothing for no ids; the ids keep their order.
std::vector<IdBatch> IdBatches(const QList<long long> &ids);

} // namespace vantro
