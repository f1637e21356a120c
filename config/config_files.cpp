/*
 * Reads and writes the line-positional configuration files under ROOT/bares and supplies their
 * defaults. ImpPalm.INI is mapped through fixed row constants in both directions. The lines last
 * applied or saved are kept in settings.savedLines, and the kitchen font size is read from that
 * copy, not from the fields.
 */
#include "config/config_files.h"

#include "config/fixed_choices.h"
#include "config/text.h"

namespace vantro {
namespace {

const QString kDefaultServer = QStringLiteral("127.0.0.1");
const QString kDefaultPort = QStringLiteral("80");
const QString kDefaultFeedLines = QStringLiteral("7");
constexpr int kDefaultFontSize = 7;

// ImpPalm.INI line numbers.
constexpr int kFeedLineRows[] = {2, 3};
// Selector n's destination is on row kDestinationRows[n]; rows 2 and 3, between them, hold the
// feed-line count.
constexpr int kDestinationRows[] = {0, 1, 4, 5, 6};
constexpr int kGroupItemsRow = 7;
constexpr int kFirstAddressRow = 8;
constexpr int kFontSizeRow = 13;
constexpr int kFirstPortRow = 14;
constexpr int kPrinterSettingsRows = 19;

QString WebPortPath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("PortaServerWeb.ini"));
}

int WholeNumberOr(const QString &text, int fallback)
{
    return WholeNumber(text).value_or(fallback);
}

} // namespace

QString ReadServerCandidate(const InstallRoot &root)
{
    // Read as plain 8-bit text: a byte-order mark is part of the first line
    // and so keeps the line from passing as a server address.
    const QString line = ReadLineFile(root.Bares(QStringLiteral("SetupRede.Ini")), FileText::AnsiOnly).Line(0);
    // Only the emptiness test trims; the line itself is returned untrimmed.
    return Trimmed(line).isEmpty() ? kDefaultServer : line;
}

QString PrinterSettingsPath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("ImpPalm.INI"));
}

void ApplyPrinterSettings(const QStringList &lines, PanelSettings &settings)
{
    const LineFile file{true, lines};
    for (int printer = 0; printer < 5; ++printer)
        settings.destinations[printer] = file.Line(kDestinationRows[printer]);
    // A later valid line wins; an invalid one leaves the field as it was.
    for (int row : kFeedLineRows)
        if (const auto count = WholeNumber(file.Line(row)))
            settings.feedLines = QString::number(*count);
    settings.groupItems = FlagSet(file.Line(kGroupItemsRow));
    for (int printer = 0; printer < 5; ++printer) {
        settings.networkAddresses[printer] = Trimmed(file.Line(kFirstAddressRow + printer));
        settings.portPaths[printer] = Trimmed(file.Line(kFirstPortRow + printer));
    }
    settings.fontSize = Trimmed(file.Line(kFontSizeRow));
    // The lines are kept exactly as given, not rebuilt, so KitchenFontSize reads row 13 as it was
    // in the file.
    settings.savedLines = lines;
}

QStringList PrinterSettingsLines(const PanelSettings &settings)
{
    QStringList lines;
    // Resizing to 19 empty rows lets every row be assigned by index.
    lines.resize(kPrinterSettingsRows);
    for (int printer = 0; printer < 5; ++printer) {
        lines[kDestinationRows[printer]] = settings.destinations[printer];
        lines[kFirstAddressRow + printer] = settings.networkAddresses[printer];
        lines[kFirstPortRow + printer] = settings.portPaths[printer];
    }
    for (int row : kFeedLineRows)
        lines[row] = settings.feedLines;
    lines[kGroupItemsRow] = FlagText(settings.groupItems);
    lines[kFontSizeRow] = settings.fontSize;
    return lines;
}

void SavePrinterSettings(const InstallRoot &root, PanelSettings &settings)
{
    if (!WholeNumber(settings.feedLines))
        settings.feedLines = kDefaultFeedLines;
    // The in-memory copy is replaced before the file is written.
    settings.savedLines = PrinterSettingsLines(settings);
    WriteLineFile(PrinterSettingsPath(root), settings.savedLines);
}

int KitchenFontSize(const PanelSettings &settings)
{
    return KitchenFontSize(settings.savedLines);
}

int KitchenFontSize(const QStringList &savedLines)
{
    // value() gives an empty string for a missing row, which is not a whole number, so the default
    // 7 is used.
    return WholeNumberOr(savedLines.value(kFontSizeRow), kDefaultFontSize);
}

QString ReadWebPort(const InstallRoot &root)
{
    return EffectivePort(ReadLineFile(WebPortPath(root)).Line(0));
}

void WriteWebPort(const InstallRoot &root, const QString &port)
{
    WriteLineFile(WebPortPath(root), {port});
}

QString EffectivePort(const QString &text)
{
    return WholeNumber(text) ? text : kDefaultPort;
}

LineFile ReadReceiptSetup(const InstallRoot &root)
{
    return ReadLineFile(root.Bares(QStringLiteral("setup.INI")));
}

int ReadFontSize(const InstallRoot &root)
{
    return WholeNumberOr(ReadLineFile(root.Bares(QStringLiteral("fonte.INI"))).Line(0), kDefaultFontSize);
}

} // namespace vantro
