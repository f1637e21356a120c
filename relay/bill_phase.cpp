#include "relay/bill_phase.h"

#include "bill/bill_receipt.h"
#include "bill/item_grouping.h"
#include "config/config_files.h"
#include "db/database_error.h"
#include "db/sql_text.h"
#include "db/two_phase_transaction.h"
#include "print/dispatch.h"
#include "print/layout.h"
#include "relay/cycle_context.h"
#include "relay/print_queue.h"
#include "relay/set_aside.h"

namespace vantro {
namespace {

QString WaiterName(Query &waiters, const QString &code)
{
    if (code.isEmpty())
        return {};
    waiters.Reopen(QStringLiteral("select * from vendedor where codigo = ?"), {code});
    const QString name = waiters.FieldByName(QStringLiteral("Nome")).AsText();
    waiters.Close(); // the kitchen phase gives it its own text next cycle
    return name;
}

// Removes the request inside the open transaction; false when another relay
// holds it or has served it already.
bool ClaimRequest(Query &statement, const QByteArray &requestKey)
{
    statement.SetSql(QStringLiteral("delete from mesa where rdb$db_key = ?"));
    statement.Bind({requestKey});
    try {
        return statement.ExecuteCountingRows() == 1;
    } catch (const DatabaseError &error) {
        if (error.IsConflict())
            return false;
        throw;
    }
}

// A request for a table with no open bill waits untouched for the table to
// open: a receipt of nothing would only mislead the waiter.
void NoteNoOpenBill(CycleContext &context, const Query &request)
{
    context.relay.stranded.Found({CurrentRowKey(request),
                                  request.FieldByName(QStringLiteral("Mesa")).AsText(),
                                  request.FieldByName(QStringLiteral("vend")).AsText(),
                                  QString(),
                                  QString(),
                                  StrandedReason::NoOpenBill,
                                  {}});
}

// One request in one transaction over both databases: the bill is marked as
// in conference, its receipt queued and the request removed together; the
// receipt leaves the queue once its destination has taken it.
void ServeRequest(CycleContext &context, const BillOptions &options, const Query &request)
{
    Datasets &data = context.datasets;
    TwoPhaseTransaction transaction(data.Logon, data.LogonP, context.relay.lockTimeoutSeconds);
    if (!ClaimRequest(data.handheldStatement, CurrentRowKey(request)))
        return;

    BillReceipt receipt;
    receipt.establishmentName = options.establishmentName;
    receipt.setup = ReadReceiptSetup(context.root);
    receipt.table = request.FieldByName(QStringLiteral("Mesa")).AsText();
    receipt.persons = request.FieldByName(QStringLiteral("Quant")).AsText();
    const QVariantList table{receipt.table};

    data.CabMesa.Reopen(QStringLiteral("select * from Cabmesa where mesa = ?"), table);
    if (data.CabMesa.Eof()) {
        data.CabMesa.Close();
        NoteNoOpenBill(context, request); // the claim is undone with the transaction
        return;
    }
    data.MesaItem.Reopen(QStringLiteral("select * from mesa where mesa = ?"), table);
    receipt.waiterName = WaiterName(data.Vendedor, data.CabMesa.FieldByName(QStringLiteral("vendedor")).AsText());
    receipt.openedAt = data.CabMesa.FieldByName(QStringLiteral("Hora")).AsText();
    receipt.closedAt = context.clock.Now();
    receipt.delivery = data.CabMesa.FieldByName(QStringLiteral("Delivery")).AsFloat();
    receipt.paid = data.CabMesa.FieldByName(QStringLiteral("Valor")).AsFloat();

    context.buffer.Clear();
    context.buffer.fontSize = ReadFontSize(context.root);
    GroupBillItems(data.MesaItem, options.mergeSwitch, data.TabJunta);
    WriteBillReceipt(receipt, data.TabJunta, context.buffer);

    data.mainStatement.Run(QStringLiteral("Update CabMesa set STATUS = '1' where mesa = ?"), table);
    EnqueuePrintJob(context,
                    {Sender::Bill, 0, context.routing.destinations[0], QString(), receipt.table, context.buffer});
    data.CabMesa.Close();
    data.MesaItem.Close();
    transaction.Prepare(context.relay.owner + " bill " + request.FieldByName(QStringLiteral("id")).AsText().toUtf8());
    transaction.Commit();
    DeliverPrintQueue(context);
}

} // namespace

QString ReadEstablishmentName(Datasets &datasets)
{
    Query &company = datasets.Empresa;
    company.Open(); // its text is set with the datasets; an open query is read as it is
    company.First();
    if (company.Eof() || !company.HasField(QStringLiteral("NOME")))
        return {};
    return company.FieldByName(QStringLiteral("NOME")).AsText();
}

void RunBillPhase(CycleContext &context, const BillOptions &options)
{
    Query &requests = context.datasets.MesaPalm;
    requests.Reopen(QStringLiteral("select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where COZINHA = ")
                    + QuoteSql(QStringLiteral("7")));
    for (; !requests.Eof(); requests.Next())
        ServeRequest(context, options, requests);
}

} // namespace vantro
