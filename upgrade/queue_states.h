#pragma once
// ESTADO of a print queue row (FILA_IMPRESSAO), with the words the column
// holds.
#include "config/text_table.h"

namespace vantro {

enum class QueueState {
    Waiting,   // for its destination
    AtPrinter, // a printer's job, followed until it prints
    Printed,   // kept as the destination's last job, for a reprint
};
inline constexpr TextTable<QueueState, 3> kQueueStates{{{
    {QueueState::Waiting, "FILA"},
    {QueueState::AtPrinter, "CUPS"},
    {QueueState::Printed, "IMPRESSO"},
}}};

} // namespace vantro
