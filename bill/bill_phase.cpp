/*
 * Serves the bill requests left by the handheld application. RunBillPhase opens the requests query
 * and calls ServeRequest once for each row. ServeRequest reads the current MesaPalm row and never
 * moves it, so the loop keeps its place. For that row's table it loads the bill header and items,
 * fills a BillReceipt and writes it into the cycle's shared print buffer. It then marks the bill
 * as in conference, sends the buffer to the first destination and deletes the request.
 * ReadEstablishmentName opens Empresa only when it is closed.
 */
#include "bill/bill_phase.h"

#include "bill/bill_receipt.h"
#include "bill/item_grouping.h"
#include "config/config_files.h"
#include "db/sql_text.h"
#include "print/dispatch.h"
#include "print/layout.h"
#include "relay/cycle_context.h"

namespace vantro {
namespace {

// SetSql closes the query, so each Open runs the statement afresh.
void Reopen(Query &query, const QString &sql)
{
    query.SetSql(sql);
    query.Open();
}

// Same SetSql step as Reopen, but for statements that return no rows.
void Run(Query &statement, const QString &sql)
{
    statement.SetSql(sql);
    statement.Execute();
}

// A field of the first row; a missing row reads as empty text and zero.
Field FirstRowField(const Query &query, const QString &name)
{
    return query.Eof() ? Field() : query.FieldByName(name);
}

QString WaiterName(Query &waiters, const QString &code)
{
    if (code.isEmpty())
        return {};
    Reopen(waiters, QStringLiteral("select * from vendedor where codigo = ") + QuoteSql(code));
    const QString name = FirstRowField(waiters, QStringLiteral("Nome")).AsText();
    waiters.Close(); // the kitchen phase gives it its own text next cycle
    return name;
}

void ServeRequest(CycleContext &context, const BillOptions &options)
{
    Datasets &data = context.datasets;
    // The id is read as a float, and the pattern "0" turns it into integer text (42.0 becomes
    // "42") for the delete at the end.
    const QString requestId = FormatNumber(QStringLiteral("0"), data.MesaPalm.FieldByName(QStringLiteral("id")).AsFloat());

    BillReceipt receipt;
    receipt.establishmentName = options.establishmentName;
    receipt.setup = ReadReceiptSetup(context.root);
    receipt.table = data.MesaPalm.FieldByName(QStringLiteral("Mesa")).AsText();
    receipt.persons = data.MesaPalm.FieldByName(QStringLiteral("Quant")).AsText();
    const QString table = QuoteSql(receipt.table);

    Reopen(data.CabMesa, QStringLiteral("select * from Cabmesa where mesa = ") + table);
    Reopen(data.MesaItem, QStringLiteral("select * from mesa where mesa = ") + table);
    // When the bill has no header row the waiter code reads as empty, and WaiterName returns empty
    // text without running a query.
    receipt.waiterName = WaiterName(data.Vendedor, FirstRowField(data.CabMesa, QStringLiteral("vendedor")).AsText());
    receipt.openedAt = FirstRowField(data.CabMesa, QStringLiteral("Hora")).AsText();
    receipt.closedAt = context.clock.Now();
    receipt.delivery = FirstRowField(data.CabMesa, QStringLiteral("Delivery")).AsFloat();
    receipt.paid = FirstRowField(data.CabMesa, QStringLiteral("Valor")).AsFloat();

    // The buffer belongs to the whole cycle, so the previous output is cleared before this
    // receipt's lines go in.
    context.buffer.Clear();
    context.buffer.fontSize = ReadFontSize(context.root);
    GroupBillItems(data.MesaItem, options.mergeSwitch, data.TabJunta);
    WriteBillReceipt(receipt, data.TabJunta, context.buffer);

    // Marked before sending: the bill is in conference whether or not it prints.
    Run(data.Atualiza, QStringLiteral("Update CabMesa set STATUS = '1' where mesa = ") + table);
    SendToDestination(context.settings.destinations[0], context.settings.portPaths[0], context.buffer, Sender::Bill,
                      context.printers, context.viewer);
    // The delete runs only after SendToDestination returns. If sending throws, the request is
    // served again next run, although STATUS is already '1'.
    Run(data.erro, QStringLiteral("delete from mesa where id = ") + QuoteSql(requestId));

    data.CabMesa.Close();
    data.MesaItem.Close();
}

} // namespace

QString ReadEstablishmentName(Datasets &datasets)
{
    Query &company = datasets.Empresa;
    if (!company.IsOpen()) {
        company.SetSql(QStringLiteral("select * from empresa"));
        company.Open();
    }
    // Empresa may be left open at any row, so First rewinds it before reading.
    company.First();
    if (company.Eof() || !company.HasField(QStringLiteral("NOME")))
        return {};
    return company.FieldByName(QStringLiteral("NOME")).AsText();
}

void RunBillPhase(CycleContext &context, const BillOptions &options)
{
    Query &requests = context.datasets.MesaPalm;
    Reopen(requests, QStringLiteral("select * from mesa where COZINHA = ") + QuoteSql(QStringLiteral("7")));
    // Requests are served in the order the query returns them. There are none when Eof is true
    // right after opening.
    for (; !requests.Eof(); requests.Next())
        ServeRequest(context, options);
}

} // namespace vantro
