#pragma once
// The kitchen display served by the program: pages for the screens, pairing,
// the health report, and a WebSocket per screen that carries new cards the
// moment the relay's kitchen transaction commits and the screens' actions
// (item done, bump, recall, undo) to every other screen. Lives on a thread
// of its own: it waits on the database and the network, the window never.
// The pass boards (/pronto) and the expo (/expo) ride on the same sockets:
// each gets its orders, with their ready-time estimates, again whenever they
// change.
//
// Screens prove they are alive (display/server/screens.h) and acknowledge
// each card they drew; per station the display says whether a screen
// watches it, and a card no screen saw in time goes on paper
// (display/paper/paper_fallback.h).
#include "config/routing.h"
#include "display/model/pass_board.h"
#include "display/model/station_watch.h"
#include "display/paper/paper_fallback.h"
#include "display/server/acknowledged_cards.h"
#include "display/server/estimate_history.h"
#include "display/server/http_server.h"
#include "display/server/kitchen_times_report.h"
#include "display/server/screen_protocol.h"
#include "display/server/screens.h"
#include "display/settings/monitor_settings.h"
#include "display/store/kitchen_card_store.h"
#include "display/store/times_summary_keeper.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

class QTimer;
class QWebSocket;

namespace vantro {

struct DisplaySetup {
    // The relay whose print queue sends the display's paper ("vantro-relay
    // HOST ROOT"); empty: none, nothing goes on paper.
    QByteArray printOwner;
    ServerLimits server;
    DisplayTiming screens;
};

class KitchenDisplay final : public QObject {
    Q_OBJECT
public:
    KitchenDisplay(MonitorSettings settings, QString pairingCode, const Connection &mainDatabase, const Clock &clock,
                   DisplaySetup setup = {}, QObject *parent = nullptr);
    ~KitchenDisplay() override;

    // The rest runs on the display's thread (checked in a debug build).
    // Listens on the settings' port and announces the cards committed while
    // nobody listened; false, with the reason logged, when it cannot.
    bool Start();
    // New cards were committed: numbered and pushed to the screens. Those
    // the relay hands over go out before anything is read or written; with
    // none, the cards not yet announced are read.
    void ShowCommittedCards(std::vector<StoredCard> cards);
    void AnnounceNewCards();
    // Every paired screen must pair again.
    void SetPairingCode(const QString &code);
    // What /saude reports of the relay and the print queue; a part not
    // given keeps its last value.
    void SetHealth(const QJsonObject &health);
    // The stations (kitchen destinations set to the display) and their
    // backup printers. Until the first, every station 1 to 4 is served and
    // none is watched.
    void SetRouting(const vantro::Routing &routing);
    // Cards overdue for paper are queued now (a timer does it every second).
    void QueueUnseenCards();
    // After a database failure (a timer tries every second): the display's
    // attachment made afresh if it is dead, and the cards relayed meanwhile
    // announced.
    void Reattach();

signals:
    void ScreensChanged(int connected);
    // Every station's state, after any change and each heartbeat.
    void StationsChanged(const QList<vantro::StationWatchState> &stations);
    // Jobs wait in the print queue for the relay to send.
    void PrintJobsQueued();

private:
    bool Paired(const QByteArray &cookies) const;
    bool Serves(int station) const;
    HttpReply Page(const HttpRequest &request, const QString &resource, const QByteArray &type);
    HttpReply StationPage(const HttpRequest &request);
    HttpReply Pair(const HttpRequest &request);
    HttpReply Health(const HttpRequest &request);
    void Accept(QWebSocket *socket);
    void WatchStations();
    // kitchen_actions.cpp: what a screen's message asks.
    void Act(Screen &screen, const QByteArray &message);
    void Do(Screen &screen, const ScreenRequest &request);
    // Each kind of screen takes its own actions.
    static bool Takes(const Screen &screen, ScreenAction action);
    std::optional<QString> OutOfStation(const Screen &screen, const QList<long long> &cardIds);
    std::optional<QString> ItemOutOfStation(const Screen &screen, long long itemId);
    void Acknowledge(Screen &screen, const ScreenRequest &request);
    void Refuse(const Screen &screen, const QString &fault, long long ref);
    void Changed(long long cardId);
    void ActOnCard(const Screen &screen, const ScreenRequest &request);
    void Bump(const Screen &screen, long long cardId, long long ref);
    void Print(const Screen &screen, const ScreenRequest &request);
    void SendRecentlyBumped(const Screen &screen);
    void Deliver(const QList<long long> &cardIds);
    void RefreshBoards();
    void Push(const std::vector<StoredCard> &cards);
    void Send(const Screen &screen, const QJsonObject &message);
    QJsonObject CardsMessage(const std::vector<StoredCard> &cards, bool complete) const;

    MonitorSettings settings_;
    QString pairingCode_;
    const Clock &clock_;
    DisplaySetup setup_;
    KitchenCardStore store_;
    KitchenTimesReport timesReport_;
    PaperFallback paper_;
    TimesSummaryKeeper *timesSummaries_;
    HttpServer *http_ = nullptr;
    EstimateHistory *history_ = nullptr;
    Screens *screens_ = nullptr;
    StationWatch watch_;
    bool routed_ = false; // SetRouting was called
    Routing routing_;
    QTimer *paperTimer_ = nullptr;
    bool paperFailing_ = false;
    RefusalLog refusals_;       // actions refused
    bool unannounced_ = false;  // handed cards whose numbers could not be stored
    bool storeFailing_ = false; // a call to the database failed since the last Reattach
    AcknowledgedCards acknowledged_;
    QJsonObject health_;
};

} // namespace vantro

Q_DECLARE_METATYPE(QList<vantro::StationWatchState>)
