/*
 * Tracks, for each configured station, how many screens watch it and since when none has.
 * SetStations fixes the list and its order, and carries state over for stations already known.
 * Update recounts from the current screens each time and reports only the stations whose watched
 * state flipped. StationSummary turns one state into a status line.
 */
#include "display/model/station_watch.h"

#include <QStringList>

#include <algorithm>

namespace vantro {

void StationWatch::SetStations(const std::vector<int> &stations, const QDateTime &now)
{
    std::vector<StationWatchState> states;
    for (const int station : stations) {
        const auto kept = std::find_if(states_.begin(), states_.end(),
                                       [station](const StationWatchState &state) { return state.station == station; });
        // A new station starts unwatched since now, with no heartbeat heard.
        states.push_back(kept != states_.end() ? *kept : StationWatchState{station, 0, 0, {}, now});
    }
    states_ = std::move(states);
}

std::vector<StationWatchState> StationWatch::Update(const std::vector<ScreenPresence> &screens, const QDateTime &now)
{
    std::vector<StationWatchState> changed;
    for (StationWatchState &state : states_) {
        const bool watched = state.Watched();
        state.watching = 0;
        state.hidden = 0;
        for (const ScreenPresence &screen : screens) {
            // A screen set to station 0 counts toward every station.
            if (screen.station != 0 && screen.station != state.station)
                continue;
            // Hidden screens are counted apart and never make a station watched, but their
            // heartbeat still updates lastHeartbeat.
            ++(screen.hidden ? state.hidden : state.watching);
            if (!state.lastHeartbeat.isValid() || screen.lastHeard > state.lastHeartbeat)
                state.lastHeartbeat = screen.lastHeard;
        }
        // unwatchedSince is set only on the flip from watched to unwatched, so a station never
        // watched keeps the time SetStations gave it.
        if (state.Watched())
            state.unwatchedSince = QDateTime();
        else if (watched)
            state.unwatchedSince = now;
        if (state.Watched() != watched)
            changed.push_back(state);
    }
    return changed;
}

bool StationWatch::Watches(int station) const
{
    return std::any_of(states_.begin(), states_.end(),
                       [station](const StationWatchState &state) { return state.station == station; });
}

QString StationName(int station)
{
    return QStringLiteral("Cozinha %1").arg(station);
}

QString StationSummary(const StationWatchState &state)
{
    QStringList parts;
    if (state.Watched())
        parts << (state.watching == 1 ? QStringLiteral("1 tela") : QStringLiteral("%1 telas").arg(state.watching));
    if (state.hidden > 0)
        parts << (state.hidden == 1 ? QStringLiteral("1 escondida")
                                    : QStringLiteral("%1 escondidas").arg(state.hidden));
    if (state.lastHeartbeat.isValid())
        parts << QStringLiteral("último sinal ") + state.lastHeartbeat.toString(QStringLiteral("HH:mm:ss"));
    const QString details = parts.join(QStringLiteral(", "));
    if (state.Watched())
        return StationName(state.station) + QStringLiteral(": ") + details;
    // When unwatched, the time since none watched comes first, and any other details follow in
    // parentheses.
    const QString since = StationName(state.station) + QStringLiteral(": sem tela desde ")
                          + state.unwatchedSince.toString(QStringLiteral("HH:mm"));
    return details.isEmpty() ? since : since + QStringLiteral(" (") + details + QLatin1Char(')');
}

} // namespace vantro
