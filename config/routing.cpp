/*
 * Builds a Routing from the panel texts. Each destination and each non-blank backup becomes a
 * Destination holding its kind, its text and either a parsed port or a refusal reason. Feed lines
 * and seconds become numbers. A refusal is recorded rather than thrown, so one bad selector leaves
 * the others usable.
 */
#include "config/routing.h"

#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/text.h"

#include <algorithm>

namespace vantro {

namespace {

// Why a text cannot stand for a destination or port path; empty when it can.
QString TextRefusal(const QString &what, const QString &text, qsizetype width)
{
    // Width is checked before control characters, so an over-long text reports only its length.
    if (text.size() > width)
        return QStringLiteral("%1 recusado: mais de %2 caracteres (\"%3\")").arg(what).arg(width).arg(Excerpt(text));
    if (HasControlCharacters(text))
        return QStringLiteral("%1 recusado: caracteres de controle (\"%2\")").arg(what, Excerpt(text));
    return {};
}

qint64 FeedLineCount(const QString &feedLines)
{
    const std::optional<int> count = WholeNumber(feedLines);
    // Feed text that is not a whole number gives 5 lines.
    if (!count)
        return 5;
    // A mistyped huge count would exhaust memory and paper; no printer needs
    // more than a page of feed.
    constexpr qint64 kMostFeedLines = 1000;
    // One more line than typed, computed in qint64 so the largest int cannot overflow: "7" gives
    // 8, "-3" gives 0, "5000" gives 1000.
    return *count < 0 ? 0 : std::min(qint64(*count) + 1, kMostFeedLines);
}

} // namespace

Destination MakeDestination(const QString &text, const QString &portText)
{
    Destination destination;
    destination.kind = KindOf(text);
    destination.text = text;
    destination.refusal = TextRefusal(QStringLiteral("Destino"), text, kQueuedDestinationWidth);
    // A refused text is stored only as an excerpt, and its port is never examined.
    if (destination.Refused()) {
        destination.text = Excerpt(text);
        return destination;
    }
    // Only a port destination reads its port field; for any other kind the port text stays unset.
    if (destination.kind != DestinationKind::Port)
        return destination;
    destination.portText = portText;
    destination.refusal = TextRefusal(QStringLiteral("Porta"), portText, kQueuedPortWidth);
    if (!destination.Refused()) {
        try {
            // A parse failure becomes the refusal text instead of leaving MakeRouting.
            destination.port = ParsePortPath(portText);
        } catch (const InvalidPortPath &error) {
            destination.refusal = QString::fromUtf8(error.what());
        }
    }
    if (destination.Refused())
        destination.portText = Excerpt(portText);
    return destination;
}

Routing MakeRouting(const PanelSettings &settings)
{
    Routing routing;
    for (std::size_t n = 0; n < routing.destinations.size(); ++n)
        routing.destinations[n] = MakeDestination(settings.destinations[n], settings.portPaths[n]);
    routing.feedLineCount = FeedLineCount(settings.feedLines);
    routing.kitchenFontSize = KitchenFontSize(settings);
    for (std::size_t n = 0; n < routing.backups.size(); ++n) {
        // A backup slot whose text is blank after trimming is left as Routing holds it by default.
        if (!Trimmed(settings.backupDestinations[n]).isEmpty())
            routing.backups[n] = MakeDestination(settings.backupDestinations[n], settings.backupPortPaths[n]);
    }
    routing.failoverAfter = std::chrono::seconds(FailoverSeconds(settings));
    routing.checkEvery = std::chrono::seconds(PrinterCheckSeconds(settings));
    return routing;
}

QString SelectorName(std::size_t n)
{
    // Index 0 is the bill-receipt selector; any other index n is named with n, e.g. 2 gives
    // "cozinha 2".
    return n == 0 ? QStringLiteral("conferência") : QStringLiteral("cozinha %1").arg(n);
}

} // namespace vantro
