#include "relay/item_transfer.h"

#include "config/fixed_choices.h"
#include "config/numbers.h"
#include "config/regional.h"
#include "config/text.h"
#include "relay/kitchen_slots.h"
#include "relay/relay_log.h"
#include "relay/set_aside.h"

namespace vantro {

namespace {

bool IsMonitor(const Destination &destination)
{
    return destination.kind == DestinationKind::KitchenMonitor;
}

// Values of one item as both main-database statements write them.
struct ItemValues {
    QString mesa, codigo, valor, quant, texto, nomep, vendText;

    explicit ItemValues(const Query &item)
        : mesa(item.FieldByName(QStringLiteral("Mesa")).AsText()),
          codigo(item.FieldByName(QStringLiteral("Codigo")).AsText()),
          valor(DecimalText(item.FieldByName(QStringLiteral("Valor")).AsFloat())),
          quant(DecimalText(item.FieldByName(QStringLiteral("Quant")).AsFloat())),
          texto(item.FieldByName(QStringLiteral("texto")).AsText()),
          nomep(item.FieldByName(QStringLiteral("Nomep")).AsText()),
          vendText(item.FieldByName(QStringLiteral("Vend")).AsText())
    {
    }
};

long long DrawItemId(Query &statement)
{
    statement.SetSql(QStringLiteral("SELECT GEN_ID(MESA,1) AS teste FROM GeraID "));
    statement.Open();
    const long long id = statement.FieldByName(QStringLiteral("teste")).AsInteger();
    statement.Close();
    return id;
}

// Character widths of the back office's name columns, read once per attach.
const QHash<QString, int> &ColumnWidths(CycleContext &context)
{
    std::optional<QHash<QString, int>> &widths = context.relay.columnWidths;
    if (!widths) {
        Query columns(context.datasets.Logon, QStringLiteral("ColumnWidths"));
        columns.SetSql(QStringLiteral(
            "select trim(r.RDB$RELATION_NAME) || '.' || trim(r.RDB$FIELD_NAME) as NAME, f.RDB$CHARACTER_LENGTH as WIDTH "
            "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
            "where r.RDB$RELATION_NAME in ('MESA', 'COZINHA2') and r.RDB$FIELD_NAME in ('NOMEP', 'PRODUTO')"));
        columns.Open();
        widths.emplace();
        for (; !columns.Eof(); columns.Next()) {
            if (!columns.FieldByName(QStringLiteral("WIDTH")).IsNull())
                widths->insert(columns.FieldByName(QStringLiteral("NAME")).AsText(),
                               int(columns.FieldByName(QStringLiteral("WIDTH")).AsInteger()));
        }
    }
    return *widths;
}

// A product name longer than the back office's column loses only its tail
// there: the ticket keeps the whole name, and the log says so.
QString FittedName(CycleContext &context, const QString &name, const QString &column)
{
    const int width = ColumnWidths(context).value(column, -1);
    if (width < 0 || name.size() <= width)
        return name;
    qCWarning(relayLog).noquote() << "product name" << name << "cut to" << width << "characters for" << column;
    return name.left(width);
}

void InsertMonitorRow(CycleContext &context, const ItemValues &item, const QString &newId, const QString &tableKey)
{
    const QString produto = FittedName(context, item.nomep, QStringLiteral("COZINHA2.PRODUTO"));
    Query &statement = context.datasets.mainStatement;
    statement.Clear();
    statement.Add(
        QStringLiteral("Insert Into cozinha2 (id,idmesa,hora,mesa,garcom,caixa,produto,quant,compl) values("));
    statement.Add(QStringLiteral("GEN_ID(COZINHA2,1),"));
    for (int value = 0; value < 7; ++value)
        statement.Add(QStringLiteral("?,"));
    statement.Add(QStringLiteral("?)"));
    const QString hora = Regional::DateTime(context.clock.Now()).left(20);
    statement.Bind({newId, hora, tableKey, item.vendText, QStringLiteral("0"), produto, item.quant,
                    PlainText(item.texto.left(28))});
    statement.Execute();
}

void InsertCopy(CycleContext &context, const ItemValues &item, const QString &newId, int slot, const QString &vend)
{
    const QString nomep = FittedName(context, item.nomep, QStringLiteral("MESA.NOMEP"));
    context.datasets.mainStatement
        .Run(QStringLiteral("insert into mesa (id,idmesa,codigo,valor,quant,mesa,texto,impressora,nomep,vend) values "
                            "(?,?,?,?,?,?,?,?,?,?)"),
             {newId, newId, item.codigo, item.valor, item.quant, item.mesa, item.texto.left(36), QString::number(slot),
              nomep, vend});
}

} // namespace

void TransferItem(CycleContext &context, const Query &item, const QString &tableKey, int slot,
                  const Destination &firstDestination)
{
    const ItemValues values(item);
    const QString newId = QString::number(DrawItemId(context.datasets.mainStatement));

    const std::optional<int> second = SlotSecondSelector(slot);
    if (second && IsMonitor(context.routing.destinations[*second]))
        InsertMonitorRow(context, values, newId, tableKey);
    if (IsMonitor(firstDestination))
        InsertMonitorRow(context, values, newId, tableKey);

    const QString vend = QString::number(item.FieldByName(QStringLiteral("Vend")).AsInteger());
    context.relay.Step(RelayStep::BeforeCopy);
    InsertCopy(context, values, newId, slot, vend);
    context.relay.Step(RelayStep::CopyWritten);

    // The row the group query read and locked, whatever its id holds (NULL,
    // or shared with another row).
    Query &statement = context.datasets.handheldStatement;
    statement.Run(QStringLiteral("update  mesa set mesa = 'EXCLUIR' where rdb$db_key = ?"), {CurrentRowKey(item)});
    context.relay.marksToDelete = true;
}

void DeleteMarkedRows(CycleContext &context)
{
    if (!context.relay.marksToDelete)
        return;
    Query &statement = context.datasets.handheldStatement;
    statement.SetSql(QStringLiteral("delete from  mesa  where mesa = 'EXCLUIR'"));
    statement.Execute();
    context.relay.marksToDelete = false;
}

} // namespace vantro
