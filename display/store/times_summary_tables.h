#pragma once
// The tables of the kitchen's times summaries (display/store/times_summary.h)
// and the triggers that keep them: every change of an item's time, and every
// new item, is noted in the transaction that makes it, whoever makes it (the
// relay's cards, the screens' actions); deleting history notes nothing, so
// the summaries outlive the rows.
//
//   MONITOR_TEMPOS           a day's summary, packed, in parts of up to
//                            kTimesPartBytes (DIA, PARTE, DADOS)
//   MONITOR_TEMPOS_MUDANCA   changes not yet in a day's summary: ITENS items
//                            (fewer when negative) of that day, station,
//                            hour and product, done after SEGUNDOS (NULL:
//                            not done)
#include "db/datasets.h"

namespace vantro {

inline constexpr int kTimesPartBytes = 8000;

// Makes the tables and the triggers where missing, a trigger of another
// text afresh; throws when it cannot.
void CreateTimesSummaryTables(Datasets &datasets);

} // namespace vantro
