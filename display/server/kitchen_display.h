#pragma once
// The kitchen display served by the program: pages for the screens, pairing,
// the health report, and a WebSocket per screen that carries new cards the
// moment the relay's kitchen transaction commits and the screens' actions
// (item done, bump, recall, undo) to every other screen. Lives on a thread
// of its own: it waits on the database and the network, the window never.
// The pass boards (/pronto) and the expo (/expo) ride on the same sockets:
// each gets its orders, with their ready-time estimates, again whenever they
// change.
#include "display/model/pass_board.h"
#include "display/server/estimate_history.h"
#include "display/server/http_server.h"
#include "display/server/kitchen_times_report.h"
#include "display/server/screen_protocol.h"
#include "display/settings/monitor_settings.h"
#include "display/store/kitchen_card_store.h"

#include <QJsonObject>
#include <QObject>

#include <vector>

class QWebSocket;

namespace vantro {

class KitchenDisplay final : public QObject {
    Q_OBJECT
public:
    KitchenDisplay(MonitorSettings settings, QString pairingCode, const Connection &mainDatabase, const Clock &clock,
                   QObject *parent = nullptr);
    ~KitchenDisplay() override;

    // The rest runs on the display's thread.
    // Listens on the settings' port and announces the cards committed while
    // nobody listened; false, with the reason logged, when it cannot.
    bool Start();
    // New cards were committed: numbered and pushed to the screens.
    void AnnounceNewCards();
    // Every paired screen must pair again.
    void SetPairingCode(const QString &code);
    // What /saude reports of the relay and the print queue; a part not
    // given keeps its last value.
    void SetHealth(const QJsonObject &health);

signals:
    void ScreensChanged(int connected);

private:
    enum class Kind { Kitchen, PassBoard, Expo };
    struct Screen {
        QWebSocket *socket;
        int station; // 0: every station
        Kind kind = Kind::Kitchen;
        PassBoardFilter filter;
        QJsonObject shown; // a board's or the expo's message as last sent, but its time
    };

    bool Paired(const QByteArray &cookies) const;
    HttpReply Page(const HttpRequest &request, const QString &resource, const QByteArray &type);
    HttpReply Pair(const HttpRequest &request);
    HttpReply Health(const HttpRequest &request);
    void Accept(QWebSocket *socket);
    void Act(Screen &screen, const QByteArray &message);
    // One per action; each kind of screen takes its own.
    static bool Takes(const Screen &screen, ScreenAction action);
    void Changed(long long cardId);
    void Bump(const Screen &screen, long long cardId);
    void SendRecentlyBumped(const Screen &screen);
    void Deliver(const QList<long long> &cardIds);
    void RefreshBoards();
    void Push(const std::vector<StoredCard> &cards);
    void Send(const Screen &screen, const QJsonObject &message);
    QJsonObject CardsMessage(const std::vector<StoredCard> &cards, bool complete) const;
    void Drop(QWebSocket *socket);

    MonitorSettings settings_;
    QString pairingCode_;
    const Clock &clock_;
    KitchenCardStore store_;
    KitchenTimesReport timesReport_;
    HttpServer *http_ = nullptr;
    EstimateHistory *history_ = nullptr;
    std::vector<Screen> screens_;
    QJsonObject health_;
};

} // namespace vantro
