// The date range of the kitchen's times report, from the query of /tempos.
#include "display/model/kitchen_times.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDate today(2026, 12, 13);
    const QUrlQuery query(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const std::optional<vantro::DateRange> range = vantro::RangeFromQuery(query, today);
    if (!range)
        return 0;
    FUZZ_CHECK(range->first.isValid() && range->last.isValid() && range->first <= range->last);
    FUZZ_CHECK(range->first >= vantro::kFirstReportDate && range->last <= today.addYears(1));
    FUZZ_CHECK(range->last.addDays(1).isValid()); // the report reads up to the day after
    return 0;
}
