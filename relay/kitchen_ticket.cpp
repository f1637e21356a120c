/*
 * Fills the print buffer with kitchen ticket lines and reads what each item's block needs.
 * StartKitchenTicket refreshes the kitchen font size, draws the next order number from its counter
 * file and writes the header. AppendItemBlock then adds each item: name lines, quantity line,
 * complements, note lines, an allergy line when needed and a separator. The complements come from
 * ReadComplements inside the group's transaction. Names holding "##" parts are printed one part
 * per line with a fraction prefix.
 */
#include "relay/kitchen_ticket.h"

#include "config/config_files.h"
#include "config/numbers.h"
#include "config/regional.h"
#include "config/text.h"
#include "config/text_codec.h"
#include "print/alert_line.h"
#include "relay/batches.h"

#include <QFileInfo>

namespace vantro {

namespace {

const QString PartMarker = QStringLiteral("##");

// The text after the first part marker, as the name walk continues with it.
QString AfterMarker(const QString &text, qsizetype marker)
{
    // The text after the marker is cut to 200 characters and trimmed before the walk goes on.
    return Trimmed(text.mid(marker + PartMarker.size(), 200));
}

QString FractionPrefix(int parts)
{
    // Only 2, 3 or 4 parts get a fraction prefix; any other count gets none.
    switch (parts) {
    case 2:
        return QStringLiteral("1/2 ");
    case 3:
        return QStringLiteral("1/3 ");
    case 4:
        return QStringLiteral("1/4 ");
    default:
        return {};
    }
}

int CountParts(QString rest)
{
    int parts = 0;
    // Counts at most 4 markers; "A##B##" has 2, which gives the prefix "1/2 " and the lines "1/2
    // A" and "1/2 B".
    for (qsizetype marker; parts < 4 && (marker = rest.indexOf(PartMarker)) >= 0; ++parts)
        rest = AfterMarker(rest, marker);
    return parts;
}

// Every letter upper-cased, one character for one so the 27-column cut stays
// where it was; a letter whose capital the Windows-1252 code page lacks (µ)
// keeps its own form rather than printing as '?'.
QString NameUpper(QString text)
{
    for (QChar &c : text) {
        const QChar upper = c.toUpper();
        if (upper != c && EncodeAnsi(QString(upper)) != "?")
            c = upper;
    }
    return text;
}

} // namespace

QString DrawOrderNumber(const InstallRoot &root)
{
    const QString path = root.Bares(QStringLiteral("pedido.INI"));
    const LineFile counter = ReadLineFile(path);
    const QString first = counter.Line(0);
    // A missing file or a first line that is not a whole number counts as no value: the ticket
    // gets "1" and the file gets 2.
    const std::optional<int> value = counter.exists ? WholeNumber(first) : std::nullopt;
    // qint64 keeps the increment from overflowing at the int limit; a file holding 41 gives the
    // ticket "41" and then holds 42.
    WriteLineFile(path, {QString::number(qint64(value.value_or(1)) + 1)});
    return value ? first : QStringLiteral("1");
}

QStringList ItemNameLines(const QString &productName)
{
    const QString name = NameUpper(productName);
    if (!name.contains(PartMarker)) {
        // A plain name is cut into lines of 27 up to 81 characters; a 60-character name gives
        // lines of 27, 27 and 6, and characters past 81 are not printed.
        QStringList lines{name.left(27)};
        for (qsizetype from = 27; from < qMin<qsizetype>(name.size(), 81); from += 27)
            lines << name.mid(from, 27);
        return lines;
    }
    const QString prefix = FractionPrefix(CountParts(name));
    QStringList lines;
    QString rest = name;
    // At most four part lines are produced, each holding the text before a marker.
    for (qsizetype marker; lines.size() < 4 && (marker = rest.indexOf(PartMarker)) >= 0;) {
        lines << prefix + rest.left(marker);
        rest = AfterMarker(rest, marker);
    }
    return lines;
}

QString QuantityLine(double quantity, const QString &code)
{
    // A quantity of 2.5 with code 123 gives "QTD: 2.5   COD:123": 2.5 padded to 5 columns, then "
    // COD:".
    return QStringLiteral("QTD: ") + PadRight(FormatNumber(QStringLiteral("0.##"), quantity), 5)
           + QStringLiteral(" COD:") + code;
}

QStringList NoteLines(const QString &note)
{
    const QString trimmed = Trimmed(note);
    // Emptiness is judged on the trimmed note, but the lines themselves come from PlainText of the
    // untrimmed note.
    if (trimmed.isEmpty() || trimmed == QStringLiteral("** Sem complemento **"))
        return {};
    QStringList lines;
    // After each 34-character line, the rest is cut to 255 characters and trimmed before the next
    // line is taken.
    for (QString rest = PlainText(note); !rest.isEmpty(); rest = Trimmed(rest.mid(34, 255)))
        lines << rest.left(34);
    return lines;
}

QString StartKitchenTicket(CycleContext &context, const QString &tableKey, const QString &waiterName)
{
    const QString settingsPath = PrinterSettingsPath(context.root);
    if (QFileInfo::exists(settingsPath))
        context.routing.kitchenFontSize = KitchenFontSize(ReadLineFile(settingsPath).lines);
    context.buffer.fontSize = context.routing.kitchenFontSize;
    // Drawing the number rewrites the counter file, so every started ticket uses up one number.
    const QString orderNumber = DrawOrderNumber(context.root);
    context.buffer.lines = KitchenTicketHeader(orderNumber, tableKey, waiterName, context.clock.Now());
    return orderNumber;
}

QStringList KitchenTicketHeader(const QString &orderNumber, const QString &tableKey, const QString &waiterName,
                                const QDateTime &at)
{
    return {QStringLiteral("PEDIDO       :") + orderNumber, QStringLiteral("COMANDA/MESA.:") + tableKey,
            QStringLiteral("Garcom :") + waiterName,
            Regional::ShortDate(at.date()) + QStringLiteral(" - ") + Regional::LongTime(at.time()),
            QString(28, QLatin1Char('='))};
}

std::vector<QStringList> ReadComplements(KitchenTransaction &transaction, const std::vector<GroupRow> &items)
{
    // Items whose id text is empty are skipped and keep an empty list; each pair keeps the item's
    // index in items.
    std::vector<std::pair<size_t, QString>> ids; // of the items that have one
    for (size_t item = 0; item < items.size(); ++item) {
        if (const QString id = items[item].id.AsText(); !id.isEmpty())
            ids.emplace_back(item, id);
    }
    std::vector<QStringList> complements(items.size());
    ForEachBatch(ids, [&](std::span<const std::pair<size_t, QString>> batch) {
        QStringList branches; // each item's look-up as it ran alone
        QVariantList values;
        for (const auto &[item, id] : batch) {
            // Each branch tags its rows with its position in the batch, which lets the union's
            // rows find their item.
            branches << QStringLiteral("select %1 as ITEM, complemento from complemento where idmesa = ?")
                            .arg(branches.size());
            values << id;
        }
        Query &query = transaction.Handheld();
        // union all keeps repeated complements, which a plain union would drop.
        query.Reopen(branches.join(QStringLiteral(" union all ")), values);
        for (; !query.Eof(); query.Next()) {
            // ITEM is a position within the batch, and batch[...].first turns it into the item's
            // index in items.
            complements[batch[size_t(query.FieldByName(QStringLiteral("ITEM")).AsInteger())].first]
                << query.FieldByName(QStringLiteral("complemento")).AsText();
        }
        query.Close();
    });
    return complements;
}

QString AllergyLine(const QStringList &allergies)
{
    // The allergy words are upper-cased by the same rule as product names, so letters that
    // Windows-1252 lacks in capital form keep their own form.
    return AlertLinePrefix + NameUpper(allergies.join(QStringLiteral(", ")));
}

void AppendItemBlock(PrintBuffer &ticket, const GroupRow &item, const QStringList &complements,
                     const QStringList &allergies)
{
    AppendItemBlock(ticket, item.nomep.AsText(), QuantityLine(item.quant.AsFloat(), item.codigo.AsText()), complements,
                    item.texto.AsText(), allergies);
}

void AppendItemBlock(PrintBuffer &ticket, const QString &productName, const QString &quantityLine,
                     const QStringList &complements, const QString &note, const QStringList &allergies)
{
    // Each block starts with an empty line and ends with a dashed separator followed by another
    // empty line.
    ticket.Add(QString());
    ticket.lines << ItemNameLines(productName);
    ticket.Add(quantityLine);
    for (const QString &complement : complements)
        ticket.Add(QStringLiteral("   ") + complement);
    ticket.lines << NoteLines(note);
    if (!allergies.isEmpty())
        ticket.Add(AllergyLine(allergies));
    ticket.Add(QStringLiteral("- - - - - - - - - - - - - - - - - - -"));
    ticket.Add(QString());
}

} // namespace vantro
