/*
 * Maps the COZINHA text of a pending handheld row to the request it makes, and maps a request back
 * to its text. It also supplies the relayed mark and copies each row of an open group query into
 * GroupRow values, so later steps no longer depend on the query's cursor.
 */
#include "relay/handheld_rows.h"

#include "db/query.h"
#include "relay/table_key.h"

namespace vantro {

namespace {

const QString KitchenItemText = QStringLiteral("9");
const QString BillText = QStringLiteral("7");
const QString Mark = QStringLiteral("EXCLUIR");

} // namespace

QString CozinhaText(HandheldRequest request)
{
    return request == HandheldRequest::Bill ? BillText : KitchenItemText;
}

std::optional<HandheldRequest> RequestOf(const QString &cozinha)
{
    if (cozinha == KitchenItemText)
        return HandheldRequest::KitchenItem;
    if (cozinha == BillText)
        return HandheldRequest::Bill;
    return std::nullopt;
}

QString RelayedMark()
{
    return Mark;
}

bool IsRelayedMark(const QString &tableKey)
{
    // The key passes through ComparedKey before the test, so a key that would compare equal to the
    // mark counts even when it is not identical to it.
    return ComparedKey(tableKey) == Mark;
}

std::vector<GroupRow> ReadGroupRows(Query &rows)
{
    std::vector<GroupRow> read;
    // Reading starts with First, so the whole result is read wherever the cursor stood.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const auto field = [&rows](const char *name) { return rows.FieldByName(QLatin1String(name)); };
        read.push_back({CurrentHandheldRow(rows), field("id"), field("mesa"), field("codigo"), field("valor"),
                        field("quant"), field("texto"), field("nomep"), field("vend")});
    }
    return read;
}

} // namespace vantro
