/*
 * Splits an id list into chunks of at most 64 and pads each chunk up to the smallest of the fixed
 * mark counts that holds it.
 */
#include "db/id_batches.h"

#include <algorithm>
#include <array>

namespace vantro {

namespace {

constexpr std::array<qsizetype, 3> kShapes{1, 8, 64};

} // namespace

std::vector<IdBatch> IdBatches(const QList<long long> &ids)
{
    std::vector<IdBatch> batches;
    for (qsizetype first = 0; first < ids.size(); first += kShapes.back()) {
        const qsizetype count = std::min(ids.size() - first, kShapes.back());
        // count is between 1 and 64, so find_if always finds a shape: 70 ids give a first batch of
        // 64 marks, then 6 ids in 8 marks with 2 left over.
        const qsizetype marks = *std::find_if(kShapes.begin(), kShapes.end(),
                                              [count](qsizetype shape) { return shape >= count; });
        IdBatch batch;
        batch.marks = QStringList(marks, QStringLiteral("?")).join(QLatin1Char(','));
        for (qsizetype i = 0; i < marks; ++i)
            batch.values << (i < count ? QVariant(ids[first + i]) : QVariant());
        batches.push_back(std::move(batch));
    }
    return batches;
}

} // namespace vantro
