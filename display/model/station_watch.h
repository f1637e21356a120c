#pragma once
// Which kitchen stations a screen watches. A station is a kitchen
// destination set to the kitchen display; a screen watches it when it
// answers the heartbeat, shows the page (not hidden) and shows that station
// or every station. Per station: screens watching, screens alive but
// hidden, the last heartbeat heard and since when none watches. Plain
// values: the server says which screens answer and when.
#include <QDateTime>
#include <QString>

#include <vector>

namespace vantro {

struct ScreenPresence {
    int station = 0; // 0: every station
    bool hidden = false;
    QDateTime lastHeard;
};

struct StationWatchState {
    int station = 0;
    int watching = 0;
    int hidden = 0;
    QDateTime lastHeartbeat;  // of any of its screens; invalid when none was heard yet
    QDateTime unwatchedSince; // invalid while a screen watches

    bool Watched() const { return watching > 0; }
    bool operator==(const StationWatchState &) const = default;
};

class StationWatch {
public:
    // The stations to watch, in order; one new to the list is unwatched
    // from `now` until a screen watches it. Those it keeps keep their state.
    void SetStations(const std::vector<int> &stations, const QDateTime &now);
    // Counts the screens alive now; the stations that became watched or
    // unwatched (one log line each).
    std::vector<StationWatchState> Update(const std::vector<ScreenPresence> &screens, const QDateTime &now);
    const std::vector<StationWatchState> &States() const { return states_; }
    bool Watches(int station) const;

private:
    std::vector<StationWatchState> states_;
};

// "Cozinha 3"
QString StationName(int station);
// "Cozinha 3: 2 telas, 1 escondida, último sinal 20:15:03", or with none
// watching "Cozinha 3: sem tela desde 20:15 (1 escondida, último sinal 20:14:58)".
QString StationSummary(const StationWatchState &state);

} // namespace vantro
