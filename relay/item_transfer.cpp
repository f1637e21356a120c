#include "relay/item_transfer.h"

#include "config/line_file.h"
#include "config/regional.h"
#include "db/sql_text.h"
#include "print/layout.h"

namespace vantro {

namespace {

bool IsMonitor(const QString &destination)
{
    return Trimmed(destination) == QStringLiteral("Monitor Cozinha");
}

// Values of one item as both main-database statements write them.
struct ItemValues {
    long long handheldId;
    QString mesa, codigo, valor, quant, texto, nomep, vendText;

    explicit ItemValues(const Query &item)
        : handheldId(item.FieldByName(QStringLiteral("id")).AsInteger()),
          mesa(item.FieldByName(QStringLiteral("Mesa")).AsText()),
          codigo(item.FieldByName(QStringLiteral("Codigo")).AsText()),
          valor(DecimalText(item.FieldByName(QStringLiteral("Valor")).AsFloat())),
          quant(DecimalText(item.FieldByName(QStringLiteral("Quant")).AsFloat())),
          texto(item.FieldByName(QStringLiteral("texto")).AsText()),
          nomep(item.FieldByName(QStringLiteral("Nomep")).AsText()),
          vendText(item.FieldByName(QStringLiteral("Vend")).AsText())
    {
    }
};

long long DrawItemId(Query &atualiza)
{
    atualiza.SetSql(QStringLiteral("SELECT GEN_ID(MESA,1) AS teste FROM GeraID "));
    atualiza.Open();
    const long long id = atualiza.FieldByName(QStringLiteral("teste")).AsInteger();
    atualiza.Close();
    return id;
}

void InsertMonitorRow(CycleContext &context, const ItemValues &item, const QString &newId, const QString &tableKey)
{
    Query &atualiza = context.datasets.Atualiza;
    atualiza.Clear();
    atualiza.Add(QStringLiteral("Insert Into cozinha2 (id,idmesa,hora,mesa,garcom,caixa,produto,quant,compl) values("));
    atualiza.Add(QStringLiteral("GEN_ID(COZINHA2,1),"));
    const QString hora = Regional::DateTime(context.clock.Now()).left(20);
    for (const QString &value : {newId, hora, tableKey, item.vendText, QStringLiteral("0"), item.nomep, item.quant})
        atualiza.Add(QuoteSql(value) + QLatin1Char(','));
    atualiza.Add(QuoteSql(PlainText(item.texto.left(28))) + QLatin1Char(')'));
    atualiza.Execute();
}

void InsertCopy(Query &atualiza, const ItemValues &item, const QString &newId, int slot, const QString &vend)
{
    QStringList values{newId, newId, item.codigo, item.valor, item.quant, item.mesa, item.texto.left(36),
                       QString::number(slot), item.nomep, vend};
    for (QString &value : values)
        value = QuoteSql(value);
    atualiza.SetSql(QStringLiteral("insert into mesa (id,idmesa,codigo,valor,quant,mesa,texto,impressora,nomep,vend) values (")
                    + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    atualiza.Execute();
}

} // namespace

void TransferItem(CycleContext &context, const Query &item, const QString &tableKey, int slot,
                  const QString &firstDestination)
{
    const ItemValues values(item);
    const QString newId = QString::number(DrawItemId(context.datasets.Atualiza));

    if (slot == 5 && IsMonitor(context.settings.destinations[2]))
        InsertMonitorRow(context, values, newId, tableKey);
    if (IsMonitor(firstDestination))
        InsertMonitorRow(context, values, newId, tableKey);

    const QString vend = QString::number(item.FieldByName(QStringLiteral("Vend")).AsInteger());
    InsertCopy(context.datasets.Atualiza, values, newId, slot, vend);

    Query &erro = context.datasets.erro;
    erro.SetSql(QStringLiteral("update  mesa set mesa = 'EXCLUIR' where id = ")
                + QuoteSql(QString::number(values.handheldId)));
    erro.Execute();
}

void DeleteMarkedRows(Datasets &datasets)
{
    datasets.erro.SetSql(QStringLiteral("delete from  mesa  where mesa = 'EXCLUIR'"));
    datasets.erro.Execute();
}

} // namespace vantro
