#pragma once
// The relay's columns and tables of the program's own on the main database,
// made at start-up and whenever the relay attaches (upgrade/own_objects.h).
#include "db/datasets.h"

namespace vantro {

// Column IMPRESSORA of MESA on the main database, when missing; throws
// when it cannot. The look-up stays open.
void AddSlotColumn(Datasets &datasets);

// FILA_IMPRESSAO on the main database, when missing; throws when it cannot.
void CreatePrintQueue(Datasets &datasets);

} // namespace vantro
