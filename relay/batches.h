#pragma once
// Statements that take a few values of a group each, in slices of a bounded
// size: their texts, one per slice size, stay few and are each prepared once.
#include <algorithm>
#include <span>
#include <vector>

namespace vantro {

constexpr size_t kBatchSize = 10;

template <typename T, typename Run>
void ForEachBatch(const std::vector<T> &values, Run run)
{
    for (size_t from = 0; from < values.size(); from += kBatchSize)
        run(std::span<const T>(values).subspan(from, std::min(kBatchSize, values.size() - from)));
}

} // namespace vantro
