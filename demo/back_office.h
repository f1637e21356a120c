#pragma once
// What the simulator reads: the open tables and waiters of the main
// database, and a plain listing of both databases for a person to check.
#include <QStringList>

class QTextStream;

namespace vantro {
class Connection;
}

namespace vantro::demo {

// CabMesa.mesa of every open table, in the database's order.
QStringList OpenTables(Connection &main);
// vendedor.codigo of every waiter, as text.
QStringList WaiterCodes(Connection &main);

// The main database's items, kitchen monitor rows and bill states, then what
// the handheld database still holds.
void PrintState(Connection &main, Connection &handheld, QTextStream &out);

} // namespace vantro::demo
