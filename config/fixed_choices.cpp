/*
 * Maps a selector's text to its destination kind and back, and a yes/no flag text to a bool and
 * back. KindOf, DestinationText and FixedDestinationTexts all read the same constants, so any text
 * one of them produces is recognised by the others.
 */
#include "config/fixed_choices.h"

#include "config/text.h"

namespace vantro {
namespace {

const QString kPort = QStringLiteral("Informar Porta");
const QString kKitchenMonitor = QStringLiteral("Monitor Cozinha");
const QString kNowhere = QStringLiteral("Nao Imprimir");
const QString kViewer = QStringLiteral("Visualizar");
const QString kYes = QStringLiteral("S");
const QString kNo = QStringLiteral("N");

} // namespace

DestinationKind KindOf(const QString &destination)
{
    // The port text is compared before Trimmed is applied, so a port text with blanks around it
    // names a Printer, while the other fixed texts also match after trimming.
    if (destination == kPort)
        return DestinationKind::Port;
    const QString trimmed = Trimmed(destination);
    if (trimmed == kKitchenMonitor)
        return DestinationKind::KitchenMonitor;
    if (trimmed == kNowhere)
        return DestinationKind::Nowhere;
    if (trimmed == kViewer)
        return DestinationKind::Viewer;
    return DestinationKind::Printer;
}

QString DestinationText(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::Port:
        return kPort;
    case DestinationKind::KitchenMonitor:
        return kKitchenMonitor;
    case DestinationKind::Nowhere:
        return kNowhere;
    case DestinationKind::Viewer:
        return kViewer;
    case DestinationKind::Printer:
        break;
    }
    // An empty text also comes back from KindOf as Printer, because it matches none of the fixed
    // texts.
    return QString();
}

QStringList FixedDestinationTexts(bool kitchen)
{
    QStringList texts{kPort};
    if (kitchen)
        texts << kKitchenMonitor;
    // FixedDestinationTexts(false) gives three texts and FixedDestinationTexts(true) gives four,
    // always in the order port, kitchen monitor, nowhere, viewer.
    return texts << kNowhere << kViewer;
}

bool FlagSet(const QString &flag)
{
    // The comparison is exact, so "s" or " S" counts as no.
    return flag == kYes;
}

QString FlagText(bool set)
{
    return set ? kYes : kNo;
}

} // namespace vantro
