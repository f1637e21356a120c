#pragma once
// The bill phase of the poll cycle: every bill request that the handheld
// application left (handheld `mesa` rows with COZINHA "7") gets a conference
// receipt of the table's open bill, the bill is marked as in conference and
// the request is deleted.
#include <QString>

namespace vantro {

struct CycleContext;
struct Datasets;

struct BillOptions {
    QString establishmentName; // fixed for the run
    QString mergeSwitch;       // "S": merge equal items (see MergeSwitch)
};

// Column NOME of the first `empresa` row of the open query `Empresa`
// ("select * from empresa"); empty when the column or the row is missing.
QString ReadEstablishmentName(Datasets &datasets);

// Errors of queries, statements and sending are not caught: they end the
// cycle and the request being served stays for the next run.
void RunBillPhase(CycleContext &context, const BillOptions &options);

} // namespace vantro
