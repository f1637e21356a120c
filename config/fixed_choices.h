#pragma once
// The closed sets the program shares with its files, databases and the
// settings panel: the fixed print destinations and the yes/no flags. Code
// works with the enum and bool; their texts are spelled only in the .cpp.
#include <QString>
#include <QStringList>

namespace vantro {

// What a panel selector's text names: an installed printer, or one of the
// fixed destinations.
enum class DestinationKind {
    Printer,
    Port,           // "Informar Porta": the selector's port path
    KitchenMonitor, // "Monitor Cozinha": rows for the kitchen display
    Nowhere,        // "Nao Imprimir"
    Viewer,         // "Visualizar": the on-screen report viewer
};

// "Informar Porta" only as written; the other fixed texts with blanks around
// them too. Any other text names a printer.
DestinationKind KindOf(const QString &destination);
// The text a fixed destination is written and shown as; empty for Printer.
QString DestinationText(DestinationKind kind);
// The fixed destinations a selector lists after the printers, in order; the
// kitchen monitor only for kitchen selectors.
QStringList FixedDestinationTexts(bool kitchen);

// Flags in files and database columns: "S" is yes, anything else no.
bool FlagSet(const QString &flag);
QString FlagText(bool set);

} // namespace vantro
