/*
 * Lists, as log texts, the print settings that differ between two PanelSettings, limited to what
 * the relay uses. Destinations and backups are compared as quoted text, with the port path added
 * for port destinations. Feed lines are compared as text. The font size and the two timings are
 * compared through the numbers derived from the settings, so two texts that give the same number
 * report no change.
 */
#include "config/print_settings_changes.h"

#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/fixed_choices.h"
#include "config/routing.h"
#include "config/text.h"

namespace vantro {

namespace {

// The selector's text, with its port path when it sends to a port.
QString Shown(const QString &destination, const QString &port)
{
    const QString text = QLatin1Char('"') + Excerpt(destination) + QLatin1Char('"');
    // The port path counts only for a port destination, so editing a port field while its selector
    // names a printer reports nothing.
    return KindOf(destination) == DestinationKind::Port ? text + QLatin1Char(' ') + Excerpt(port) : text;
}

void Compare(QStringList &changes, const QString &what, const QString &before, const QString &after)
{
    // The comparison is plain text equality: feed lines "7" against " 7" is a change, while font
    // texts that give the same KitchenFontSize are not.
    if (before != after)
        changes << QStringLiteral("%1: %2 -> %3").arg(what, before, after);
}

} // namespace

QStringList PrintSettingsChanges(const PanelSettings &before, const PanelSettings &after)
{
    QStringList changes;
    // Both arrays have the fixed size 5, so the size of before's array bounds after's as well.
    for (std::size_t n = 0; n < before.destinations.size(); ++n)
        Compare(changes, SelectorName(n), Shown(before.destinations[n], before.portPaths[n]),
                Shown(after.destinations[n], after.portPaths[n]));
    for (std::size_t n = 0; n < before.backupDestinations.size(); ++n)
        Compare(changes, QStringLiteral("reserva da ") + SelectorName(n),
                Shown(before.backupDestinations[n], before.backupPortPaths[n]),
                Shown(after.backupDestinations[n], after.backupPortPaths[n]));
    // This compares the typed text, not the count FeedLineCount derives from it.
    Compare(changes, QStringLiteral("linhas de avanço"), Excerpt(before.feedLines), Excerpt(after.feedLines));
    Compare(changes, QStringLiteral("fonte da cozinha"), QString::number(KitchenFontSize(before)),
            QString::number(KitchenFontSize(after)));
    Compare(changes, QStringLiteral("segundos até a reserva"), QString::number(FailoverSeconds(before)),
            QString::number(FailoverSeconds(after)));
    Compare(changes, QStringLiteral("segundos entre verificações"), QString::number(PrinterCheckSeconds(before)),
            QString::number(PrinterCheckSeconds(after)));
    return changes;
}

} // namespace vantro
