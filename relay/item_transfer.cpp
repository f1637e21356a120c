/*
 * Copies a ticket group's handheld rows into the back office's database, then marks them in the
 * handheld database and later deletes them. TransferItems builds one execute block per batch of
 * items, with its values passed as parameters typed from their target columns: the monitor rows in
 * cozinha2, then the copy in mesa. Product names are cut to column widths that are read once and
 * kept in the relay state. MarkRelayed rewrites each claimed row's mesa to the relayed mark by its
 * db key and raises marksToDelete. DeleteMarkedRows runs its own autocommit statement to remove
 * every marked row, then clears the flag.
 */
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

// Values of one item as both main-database statements write them.
struct ItemValues {
    // Every value is held as text, with valor and quant turned into decimal text, so both
    // statements bind the same item values.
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
    // The cache lives in the relay state, so the catalogue query runs only while the cache is
    // empty.
    std::optional<QHash<QString, int>> &widths = context.relay.columnWidths;
    if (!widths) {
        columns.SetSql(QStringLiteral(
            "select trim(r.RDB$RELATION_NAME) || '.' || trim(r.RDB$FIELD_NAME) as NAME, f.RDB$CHARACTER_LENGTH as WIDTH "
            "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
            "where r.RDB$RELATION_NAME in ('MESA', 'COZINHA2') and r.RDB$FIELD_NAME in ('NOMEP', 'PRODUTO')"));
        columns.Open();
        // The map is created before any row is read, so an empty result still fills the cache and
        // the query is not run again; names are then never cut.
        widths.emplace();
        for (; !columns.Eof(); columns.Next()) {
            // A column without a character length is left out, so FittedName treats its width as
            // unknown; keys look like "MESA.NOMEP", matching FittedName's column argument.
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
    // -1 stands for an unknown width, and the name stays whole; a 40-character name with width 30
    // keeps its first 30 characters and logs a warning.
    const int width = ColumnWidths(context, statement).value(column, -1);
    if (width < 0 || name.size() <= width)
        return name;
    qCWarning(relayLog).noquote() << "nome do produto" << name << "cortado em" << width << "caracteres para" << column;
    return name.left(width);
}

// One block of statements with its values as typed parameters: each value
// converts to its column as it would bound to a plain insert's mark.
struct Block {
    QStringList parameters, statements;
    QVariantList values;

    // The parameter name of a value for table.column.
    QString Value(const QString &tableColumn, const QVariant &value)
    {
        // Parameter names follow the number of values so far (V0, V1, ...), so each name is
        // distinct and the values stay in the same order as the declared parameters.
        const QString name = QStringLiteral("V%1").arg(values.size());
        // "type of column" makes the server convert each bound value as it would for that column.
        parameters << name + QStringLiteral(" type of column ") + tableColumn + QStringLiteral(" = ?");
        values << value;
        return QLatin1Char(':') + name;
    }

    QString Sql() const
    {
        // The result reads "execute block (V0 type of column COZINHA2.IDMESA = ?, ...) as begin
        // Insert Into cozinha2 ...; insert into mesa ...; end", one round trip per batch.
        return QStringLiteral("execute block (") + parameters.join(QStringLiteral(", ")) + QStringLiteral(") as begin ")
               + statements.join(QLatin1Char(' ')) + QStringLiteral(" end");
    }
};

// An item's monitor row ("cozinha2"), `count` times.
void AddMonitorRows(CycleContext &context, Query &statement, Block &block, const ItemValues &item, const QString &newId,
                    const QString &tableKey, int count)
{
    // With no monitor destination the item adds neither statements nor parameters.
    if (count == 0)
        return;
    const QString produto = FittedName(context, statement, item.nomep, QStringLiteral("COZINHA2.PRODUTO"));
    // The clock is read once per item and cut to 20 characters, so all count copies of the row
    // share one time.
    const QString hora = Regional::DateTime(context.clock.Now()).left(20);
    // The parameters are declared once and reused by each of the count inserts, so extra monitor
    // rows add statements but no values.
    const QStringList marks{block.Value(QStringLiteral("COZINHA2.IDMESA"), newId),
                            block.Value(QStringLiteral("COZINHA2.HORA"), hora),
                            block.Value(QStringLiteral("COZINHA2.MESA"), tableKey),
                            block.Value(QStringLiteral("COZINHA2.GARCOM"), item.vendText),
                            block.Value(QStringLiteral("COZINHA2.CAIXA"), QStringLiteral("0")),
                            block.Value(QStringLiteral("COZINHA2.PRODUTO"), produto),
                            block.Value(QStringLiteral("COZINHA2.QUANT"), item.quant),
                            block.Value(QStringLiteral("COZINHA2.COMPL"), PlainText(item.texto.left(28)))};
    // The monitor row's own id comes from the COZINHA2 generator, while idmesa ties it to the
    // item's new mesa id.
    for (int row = 0; row < count; ++row)
        block.statements << QStringLiteral(
                                "Insert Into cozinha2 (id,idmesa,hora,mesa,garcom,caixa,produto,quant,compl) "
                                "values(GEN_ID(COZINHA2,1),")
                                + marks.join(QLatin1Char(',')) + QStringLiteral(");");
}

// Writes the item's copy with newId as both id and idmesa, the slot as impressora and the note cut
// to 36 characters.
void AddCopy(CycleContext &context, Query &statement, Block &block, const ItemValues &item, const QString &newId,
             int slot, const QString &vend)
{
    const QString nomep = FittedName(context, statement, item.nomep, QStringLiteral("MESA.NOMEP"));
    const QStringList marks{block.Value(QStringLiteral("MESA.ID"), newId),
                            block.Value(QStringLiteral("MESA.IDMESA"), newId),
                            block.Value(QStringLiteral("MESA.CODIGO"), item.codigo),
                            block.Value(QStringLiteral("MESA.VALOR"), item.valor),
                            block.Value(QStringLiteral("MESA.QUANT"), item.quant),
                            block.Value(QStringLiteral("MESA.MESA"), item.mesa),
                            block.Value(QStringLiteral("MESA.TEXTO"), item.texto.left(36)),
                            block.Value(QStringLiteral("MESA.IMPRESSORA"), QString::number(slot)),
                            block.Value(QStringLiteral("MESA.NOMEP"), nomep),
                            block.Value(QStringLiteral("MESA.VEND"), vend)};
    block.statements << QStringLiteral(
                            "insert into mesa (id,idmesa,codigo,valor,quant,mesa,texto,impressora,nomep,vend) values (")
                            + marks.join(QLatin1Char(',')) + QStringLiteral(");");
}

} // namespace

void TransferItems(CycleContext &context, KitchenTransaction &transaction, const std::vector<GroupRow> &items,
                   long long firstId, const QString &tableKey, int slot, const Destination &firstDestination)
{
    Query &main = transaction.Main();
    // Each item gets one monitor row per monitor selector of the slot; slot 5 with both
    // destinations on the kitchen monitor gives 2.
    const int monitorRows = int(SlotMonitorSelectors(slot, firstDestination, context.routing).size());
    long long itemId = firstId;
    ForEachBatch(items, [&](std::span<const GroupRow> batch) {
        Block block;
        for (const GroupRow &item : batch) {
            const ItemValues values(item);
            // itemId lives outside the batch lambda, so ids run from firstId in item order across
            // all batches.
            const QString newId = QString::number(itemId++);
            AddMonitorRows(context, main, block, values, newId, tableKey, monitorRows);
            // vend for the copy is the integer rendered as text, while the monitor row's garcom
            // takes vend's text as read.
            AddCopy(context, main, block, values, newId, slot, QString::number(item.vend.AsInteger()));
        }
        // The relay state is told the step before and after each batch's single statement.
        context.relay.Step(RelayStep::BeforeCopy);
        main.Run(block.Sql(), block.values);
        context.relay.Step(RelayStep::CopyWritten);
    });
}

void MarkRelayed(CycleContext &context, KitchenTransaction &transaction, const std::vector<GroupRow> &items)
{
    // Rows are addressed by the db key the group query read, never by id.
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
            // The key is bound as octets, so the binary db key is compared byte for byte.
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
    // While the flag stays false, DeleteMarkedRows runs no statement at all.
    context.relay.marksToDelete = true;
}

void DeleteMarkedRows(CycleContext &context)
{
    if (!context.relay.marksToDelete)
        return;
    // The delete has its own autocommit statement on LogonP, outside any group's transaction.
    Query statement(context.datasets.LogonP, Autocommit, QStringLiteral("exclusão das linhas repassadas"));
    statement.KeepPrepared();
    // Deleting by the mark also removes rows marked in earlier cycles that were never deleted.
    statement.Run(QStringLiteral("delete from  mesa  where mesa = ") + QuoteSql(RelayedMark()));
    // If Run throws, this line is not reached, so the flag stays set and the next call runs the
    // delete again.
    context.relay.marksToDelete = false;
}

} // namespace vantro
