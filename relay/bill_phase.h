#pragma once
// The bill phase of the poll cycle: every bill request that the handheld
// application left (handheld `mesa` rows asking for the bill) gets a conference
// receipt of the table's open bill, the bill is marked as in conference and
// the request is deleted; the receipt goes out through the print queue.
#include <QString>

namespace vantro {

struct CycleContext;
struct Datasets;

struct BillOptions {
    QString establishmentName;    // fixed for the run
    bool mergeEqualItems = false; // see MergesEqualItems
};

// Column NOME of the first `empresa` row of the open query `Empresa`
// ("select * from empresa"); empty when the column or the row is missing.
QString ReadEstablishmentName(Datasets &datasets);

// Each request is served in its own transaction over both databases: the
// bill marked, the receipt queued for its destination, the request removed.
// A database error ends the cycle and leaves that request for the next run.
// A request for a table with no open bill (no CabMesa row) gets a receipt
// with no waiter and no fees, its status update changes no row, and it is
// deleted like any other, with a log line.
void RunBillPhase(CycleContext &context, const BillOptions &options);

} // namespace vantro
