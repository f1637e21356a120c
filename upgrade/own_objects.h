#pragma once
// The objects this program adds to the databases for its own work, apart
// from the back office's and the web application's tables: made when missing
// at start-up and again whenever the relay attaches, so a start-up that
// ended early, or a database restored from an old copy, still gets them.
// Further objects of the program join the list.
#include "db/datasets.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace vantro {

struct OwnObject {
    QString name;        // FILA_IMPRESSAO
    QString place;       // "table FILA_IMPRESSAO on the main database", for the log
    QString consequence; // what goes without it, for the log
    // Makes the object when it is missing, as the upgrade makes its tables
    // (looked up first, nothing existing changed); throws when it cannot.
    std::function<void(Datasets &)> make;
};

// The slot column of the main database's MESA, the print queue of the main
// database (with its later columns; upgrade/relay_tables.h), the kitchen
// display's tables (display/store/card_tables.h), the handheld database's
// wake-up trigger.
const std::vector<OwnObject> &OwnObjects();

// Each object on its own: one that cannot be made is logged and named in the
// result ("NAME: error"), and the rest are still made.
QStringList EnsureOwnObjects(Datasets &datasets);

} // namespace vantro
