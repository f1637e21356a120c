#include "relay/item_transfer.h"

#include "config/fixed_choices.h"
#include "config/numbers.h"
#include "config/regional.h"
#include "config/text.h"
#include "db/database_error.h"
#include "db/sql_text.h"
#include "relay/batches.h"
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

    explicit ItemValues(const GroupRow &item)
        : mesa(item.mesa.AsText()),
          codigo(item.codigo.AsText()),
          valor(DecimalText(item.valor.AsFloat())),
          quant(DecimalText(item.quant.AsFloat())),
          texto(item.texto.AsText()),
          nomep(item.nomep.AsText()),
          vendText(item.vend.AsText())
    {
    }
};

// Character widths of the back office's name columns, read once per attach.
const QHash<QString, int> &ColumnWidths(CycleContext &context, Query &columns)
{
    std::optional<QHash<QString, int>> &widths = context.relay.columnWidths;
    if (!widths) {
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
        columns.Close();
    }
    return *widths;
}

// A product name longer than the back office's column loses only its tail
// there: the ticket keeps the whole name, and the log says so.
QString FittedName(CycleContext &context, Query &statement, const QString &name, const QString &column)
{
    const int width = ColumnWidths(context, statement).value(column, -1);
    if (width < 0 || name.size() <= width)
        return name;
    qCWarning(relayLog).noquote() << "nome do produto" << name << "cortado em" << width << "caracteres para" << column;
    return name.left(width);
}

void InsertMonitorRow(CycleContext &context, Query &statement, const ItemValues &item, const QString &newId,
                      const QString &tableKey)
{
    const QString produto = FittedName(context, statement, item.nomep, QStringLiteral("COZINHA2.PRODUTO"));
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

void InsertCopy(CycleContext &context, Query &statement, const ItemValues &item, const QString &newId, int slot,
                const QString &vend)
{
    const QString nomep = FittedName(context, statement, item.nomep, QStringLiteral("MESA.NOMEP"));
    statement.Run(QStringLiteral(
                      "insert into mesa (id,idmesa,codigo,valor,quant,mesa,texto,impressora,nomep,vend) values "
                      "(?,?,?,?,?,?,?,?,?,?)"),
                  {newId, newId, item.codigo, item.valor, item.quant, item.mesa, item.texto.left(36),
                   QString::number(slot), nomep, vend});
}

} // namespace

long long DrawItemIds(Query &statement, int count)
{
    statement.Reopen(QStringLiteral("SELECT GEN_ID(MESA, cast(? as bigint)) AS teste FROM GeraID "), {count});
    if (statement.Eof()) // every copy would share one id
        throw DatabaseError(
            QStringLiteral("a tabela GeraID do banco principal não tem linha: sem id novo para os itens"));
    const long long last = statement.FieldByName(QStringLiteral("teste")).AsInteger();
    statement.Close();
    return last - count + 1;
}

void TransferItem(CycleContext &context, KitchenTransaction &transaction, const GroupRow &item, long long itemId,
                  const QString &tableKey, int slot, const Destination &firstDestination)
{
    const ItemValues values(item);
    Query &main = transaction.Main();
    const QString newId = QString::number(itemId);

    const std::optional<int> second = SlotSecondSelector(slot);
    if (second && IsMonitor(context.routing.destinations[*second]))
        InsertMonitorRow(context, main, values, newId, tableKey);
    if (IsMonitor(firstDestination))
        InsertMonitorRow(context, main, values, newId, tableKey);

    const QString vend = QString::number(item.vend.AsInteger());
    context.relay.Step(RelayStep::BeforeCopy);
    InsertCopy(context, main, values, newId, slot, vend);
    context.relay.Step(RelayStep::CopyWritten);
}

void MarkRelayed(CycleContext &context, KitchenTransaction &transaction, const std::vector<GroupRow> &items)
{
    std::vector<QByteArray> keys;
    for (const GroupRow &item : items)
        keys.push_back(item.handheld.dbKey);
    ForEachBatch(keys, [&](std::span<const QByteArray> batch) {
        // The rows the group query read and locked, whatever their ids hold
        // (NULL, or shared with another row), in one round trip.
        QStringList keyMarks, updates;
        QVariantList values;
        for (const QByteArray &key : batch) {
            const QString name = QStringLiteral("K%1").arg(values.size());
            keyMarks << name + QStringLiteral(" varchar(64) character set octets = ?");
            updates << QStringLiteral("update  mesa set mesa = ") + QuoteSql(RelayedMark())
                           + QStringLiteral(" where rdb$db_key = :") + name + QLatin1Char(';');
            values << key;
        }
        transaction.Handheld().Run(QStringLiteral("execute block (") + keyMarks.join(QStringLiteral(", "))
                                       + QStringLiteral(") as begin ") + updates.join(QLatin1Char(' '))
                                       + QStringLiteral(" end"),
                                   values);
    });
    context.relay.marksToDelete = true;
}

void DeleteMarkedRows(CycleContext &context)
{
    if (!context.relay.marksToDelete)
        return;
    Query statement(context.datasets.LogonP, QStringLiteral("exclusão das linhas repassadas"));
    statement.KeepPrepared();
    statement.Run(QStringLiteral("delete from  mesa  where mesa = ") + QuoteSql(RelayedMark()));
    context.relay.marksToDelete = false;
}

} // namespace vantro
