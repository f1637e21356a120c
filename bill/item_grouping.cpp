#include "bill/item_grouping.h"

#include "config/fixed_choices.h"
#include "config/numbers.h"
#include "config/text.h"
#include "db/mem_table.h"
#include "db/query.h"

namespace vantro {
namespace {
constexpr int kKeyWidth = 60;
}

QString MergeSwitch(long long scc5)
{
    return FlagText(HasBit(scc5, 2048));
}

QString MergeKey(const BillItem &item)
{
    return Trimmed(item.code) + QLatin1Char(' ') + item.name + QLatin1Char(' ')
           + PadNumber(QStringLiteral("####0.00"), 8, item.price);
}

void ResetGrouping(MemTable &grouping)
{
    using Type = MemTable::Type;
    grouping.Close();
    grouping.Create({
        {QStringLiteral("INDEX"), Type::Text, kKeyWidth},
        {QStringLiteral("codigo"), Type::Text, 14},
        {QStringLiteral("quant"), Type::Float},
        {QStringLiteral("valor"), Type::Float},
        {QStringLiteral("nomep"), Type::Text, 30},
        {QStringLiteral("ID"), Type::Integer},
    });
    grouping.SetIndexField(QStringLiteral("INDEX"));
}

void AddToGrouping(MemTable &grouping, const BillItem &item, const QString &mergeSwitch)
{
    const QString key = MergeKey(item);
    if (FlagSet(mergeSwitch) && key.size() <= kKeyWidth && grouping.Locate(QStringLiteral("INDEX"), key)) {
        grouping.SetField(QStringLiteral("quant"),
                          grouping.FieldValue(QStringLiteral("quant")).toDouble() + item.quantity);
        grouping.Post();
        return;
    }
    grouping.Append();
    grouping.SetField(QStringLiteral("codigo"), item.code);
    grouping.SetField(QStringLiteral("nomep"), item.name);
    grouping.SetField(QStringLiteral("valor"), item.price);
    grouping.SetField(QStringLiteral("quant"), item.quantity);
    grouping.SetField(QStringLiteral("INDEX"), key);
    grouping.Post();
}

void GroupBillItems(Query &items, const QString &mergeSwitch, MemTable &grouping)
{
    ResetGrouping(grouping);
    for (items.First(); !items.Eof(); items.Next()) {
        AddToGrouping(grouping,
                      {items.FieldByName(QStringLiteral("CODIGO")).AsText(),
                       items.FieldByName(QStringLiteral("NomeP")).AsText(),
                       items.FieldByName(QStringLiteral("Valor")).AsFloat(),
                       items.FieldByName(QStringLiteral("Quant")).AsFloat()},
                      mergeSwitch);
    }
}

} // namespace vantro
