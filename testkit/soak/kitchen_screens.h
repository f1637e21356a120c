#pragma once
// The kitchen screens of a day's service: light socket clients paired as a
// browser is (the installation's pairing code in the cookie), all on one
// station, in a thread of their own. Each answers the heartbeat, tells the
// program which cards it has drawn ("visto") as a page does, and notes when
// each item's mark first reached it. One screen in N bumps each card after a
// short, random cook time, saying "Ciente" first to an allergy alert. A
// screen whose socket closed (the program restarted) opens it again a second
// later. Every minute the times report and its spreadsheet are asked for,
// over the last 30 days, as an owner would (each on a connection of its own),
// unless the reports are paused.
#include "testkit/soak/dinner_service.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace vantro::soak {

struct ScreenPlan {
    int screens = 8;
    int station = 3;
    int port = 0;
    QString pairingCode;
    std::chrono::milliseconds cookMin{1000};
    std::chrono::milliseconds cookMax{6000};
    std::chrono::milliseconds reportEvery{std::chrono::minutes(1)};
};

// An item's mark reaching a screen.
struct Sighting {
    QString mark;
    int screen = 0;
    Clock::time_point at;
};

// The times report's requests: each answered (200) or not.
struct ReportAnswers {
    int asked = 0;
    int answered = 0;
    double slowestMs = 0;
    QStringList failures; // "/tempos.csv: 502 after 3 tries", the first few
};

class KitchenScreens {
public:
    explicit KitchenScreens(ScreenPlan plan);
    ~KitchenScreens(); // stops the screens
    KitchenScreens(const KitchenScreens &) = delete;
    KitchenScreens &operator=(const KitchenScreens &) = delete;

    void Start();
    void Stop();
    void PauseReports(bool paused) { reportsPaused_ = paused; }

    std::vector<Sighting> Sightings() const;
    ReportAnswers Reports() const;
    int Bumped() const;
    QStringList Errors() const; // the program's "erro" messages, the first few

private:
    class Kitchen;
    friend class Kitchen;

    ScreenPlan plan_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> reportsPaused_{false};
    mutable std::mutex mutex_;
    std::vector<Sighting> sightings_;
    ReportAnswers reports_;
    int bumped_ = 0;
    QStringList errors_;
};

} // namespace vantro::soak
