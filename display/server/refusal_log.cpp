/*
 * Logs refusals at most once every ten seconds for each kind. Refusals inside that quiet window
 * are only counted, and the next line that is logged reports their number.
 */
#include "display/server/refusal_log.h"

#include "display/store/display_log.h"

namespace vantro {

namespace {

constexpr qint64 kQuietMillis = 10'000;

} // namespace

void RefusalLog::Note(const QString &kind, const QString &client)
{
    Kind &entry = kinds_[kind];
    // A timer that was never started means this kind was never logged, so its first refusal always
    // writes a line.
    if (entry.lastLine.isValid() && entry.lastLine.elapsed() < kQuietMillis) {
        ++entry.unlogged;
        return;
    }
    const QString more = entry.unlogged > 0 ? QStringLiteral(" (e mais %1 nos últimos segundos)").arg(entry.unlogged)
                                            : QString();
    qCWarning(DisplayLog()).noquote()
        << QStringLiteral("monitor da cozinha: recusado %1: %2%3").arg(client, kind, more);
    entry.lastLine.start();
    entry.unlogged = 0;
}

} // namespace vantro
