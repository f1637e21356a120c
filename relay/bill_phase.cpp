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
#include "relay/handheld_rows.h"
#include "relay/print_queue.h"
#include "relay/relay_log.h"
#include "relay/set_aside.h"

namespace vantro {
namespace {

// A bill request as the request query read it.
struct BillRequest {
    QByteArray rowKey; // its RDB$DB_KEY
    QString id;
    QString table;   // Mesa
    QString persons; // Quant as text
};

std::vector<BillRequest> ReadBillRequests(Connection &handheld)
{
    Query requests(handheld, Autocommit, QStringLiteral("pedidos de conta"));
    requests.KeepPrepared();
    requests.Reopen(QStringLiteral("select mesa.*, mesa.rdb$db_key as RELAY_KEY from mesa where COZINHA = ")
                    + QuoteSql(CozinhaText(HandheldRequest::Bill)));
    std::vector<BillRequest> read;
    for (; !requests.Eof(); requests.Next()) {
        read.push_back({CurrentRowKey(requests), requests.FieldByName(QStringLiteral("id")).AsText(),
                        requests.FieldByName(QStringLiteral("Mesa")).AsText(),
                        requests.FieldByName(QStringLiteral("Quant")).AsText()});
    }
    return read;
}

// The bill's items, as the receipt groups them.
std::vector<BillItem> ReadBillItems(Query &statement, const QVariantList &table)
{
    statement.Reopen(QStringLiteral("select * from mesa where mesa = ?"), table);
    std::vector<BillItem> items;
    for (; !statement.Eof(); statement.Next()) {
        items.push_back({statement.FieldByName(QStringLiteral("CODIGO")).AsText(),
                         statement.FieldByName(QStringLiteral("NomeP")).AsText(),
                         statement.FieldByName(QStringLiteral("Valor")).AsFloat(),
                         statement.FieldByName(QStringLiteral("Quant")).AsFloat()});
    }
    statement.Close();
    return items;
}

QString WaiterName(Query &statement, const QString &code)
{
    if (code.isEmpty())
        return {};
    statement.Reopen(QStringLiteral("select * from vendedor where codigo = ?"), {code});
    const QString name = statement.FieldByName(QStringLiteral("Nome")).AsText();
    statement.Close();
    return name;
}

// Removes the request with `inTransaction`, a statement of the request's
// transaction; false when another relay holds it or has served it already.
bool ClaimRequest(Query &inTransaction, const QByteArray &requestKey)
{
    inTransaction.SetSql(QStringLiteral("delete from mesa where rdb$db_key = ?"));
    inTransaction.Bind({requestKey});
    try {
        return inTransaction.ExecuteCountingRows() == 1;
    } catch (const DatabaseError &error) {
        if (error.IsConflict())
            return false;
        throw;
    }
}

// One request in one transaction over both databases: the bill is marked as
// in conference, its receipt queued and the request removed together; the
// receipt leaves the queue once its destination has taken it.
void ServeRequest(CycleContext &context, const BillOptions &options, const BillRequest &request)
{
    Datasets &data = context.datasets;
    TwoPhaseTransaction transaction(data.Logon, data.LogonP,
                                    TransactionOptions().LockTimeout(
                                        std::chrono::seconds(context.relay.lockTimeoutSeconds)));
    Query main(data.Logon, transaction, QStringLiteral("conta (principal)"));
    Query handheld(data.LogonP, transaction, QStringLiteral("conta (palm)"));
    main.KeepPrepared();
    handheld.KeepPrepared();
    if (!ClaimRequest(handheld, request.rowKey))
        return;

    BillReceipt receipt;
    receipt.establishmentName = options.establishmentName;
    receipt.setup = ReadReceiptSetup(context.root);
    receipt.table = request.table;
    receipt.persons = request.persons;
    const QVariantList table{receipt.table};

    // Without an open bill (no header row) the receipt has no waiter, no
    // opening time and no fees, and the request goes all the same: left
    // waiting, it would print, and set the bill in conference, once new
    // guests open the table.
    main.Reopen(QStringLiteral("select * from Cabmesa where mesa = ?"), table);
    const bool billOpen = !main.Eof();
    QString waiterCode;
    if (billOpen) {
        waiterCode = main.FieldByName(QStringLiteral("vendedor")).AsText();
        receipt.openedAt = main.FieldByName(QStringLiteral("Hora")).AsText();
        receipt.delivery = main.FieldByName(QStringLiteral("Delivery")).AsFloat();
        receipt.paid = main.FieldByName(QStringLiteral("Valor")).AsFloat();
    }
    const std::vector<BillItem> items = ReadBillItems(main, table);
    receipt.waiterName = WaiterName(main, waiterCode);
    receipt.closedAt = context.clock.Now();

    context.buffer.Clear();
    context.buffer.fontSize = ReadFontSize(context.root);
    WriteBillReceipt(receipt, GroupBillItems(items, options.mergeEqualItems), context.buffer);

    main.Run(QStringLiteral("Update CabMesa set STATUS = '1' where mesa = ?"), table);
    EnqueuePrintJob(context, main,
                    {Sender::Bill, 0, context.routing.destinations[0], QString(), receipt.table, context.buffer});
    transaction.Prepare(context.relay.owner + " bill " + request.id.toUtf8());
    transaction.Commit();
    if (!billOpen)
        qCWarning(relayLog).noquote()
            << QStringLiteral("pedido de conta da mesa %1 sem conta aberta: conferência sem garçom nem valores "
                              "enviada e pedido apagado")
                   .arg(receipt.table);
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
    for (const BillRequest &request : ReadBillRequests(context.datasets.LogonP))
        ServeRequest(context, options, request);
}

} // namespace vantro
