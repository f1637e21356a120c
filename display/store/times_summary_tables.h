#pragma once
// The tables of the kitchen's times summaries (display/store/times_summary.h)
// and the triggers that keep them: every change of an item's time or start,
// every new item and every change of a card's screens, is noted in the
// transaction that makes it, whoever makes it (the relay's cards, the
// screens' actions, the paper fallback); deleting history notes nothing, so
// the summaries outlive the rows.
//
//   MONITOR_TEMPOS           a day's summary, packed, in parts of up to
//                            kTimesPartBytes (DIA, PARTE, DADOS)
//   MONITOR_TEMPOS_MUDANCA   changes not yet in a day's summary: ITENS items
//                            or cards (fewer when negative) of that day,
//                            station and hour, of the kind TIPO says
//                            (TimesChange), with PRODUTO and SEGUNDOS where
//                            the kind has them
#include "db/datasets.h"

namespace vantro {

inline constexpr int kTimesPartBytes = 8000;

// What a change counts (TIPO; the rows before it existed are Done).
enum class TimesChange {
    Done = 0,    // items of PRODUTO done after SEGUNDOS (NULL: not done)
    Wait = 1,    // items started after SEGUNDOS
    Cooking = 2, // started items done SEGUNDOS after their start
    Sent = 3,    // cards sent to the station's screens
    Seen = 4,    // of those, seen on one
    OnPaper = 5, // of those, printed for want of one
};

// Makes the tables and the triggers where missing, a trigger of another
// text afresh; throws when it cannot.
void CreateTimesSummaryTables(Datasets &datasets);

} // namespace vantro
