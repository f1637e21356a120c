#pragma once
// The open sockets of the display's screens, pass boards and expos, each
// with what it shows and whether it is alive. Every few seconds each gets a
// heartbeat message, which its page answers saying whether it is shown or
// hidden; a socket that says nothing for the silence limit is dropped and
// stops counting. A socket that sends more than its rate of messages is closed
// (1008), one that sends binary messages too (1003).
#include "config/platform.h"
#include "display/model/pass_board.h"
#include "display/model/station_watch.h"
#include "display/server/message_rate.h"
#include "display/server/refusal_log.h"

#include <QJsonObject>
#include <QObject>
#include <QWebSocketProtocol>

#include <chrono>
#include <list>

class QTimer;
class QWebSocket;

namespace vantro {

struct DisplayTiming {
    std::chrono::milliseconds heartbeat{5'000};
    std::chrono::milliseconds silence{15'000};
    int messagesPerSecond = 50;
};

enum class ScreenKind { Kitchen, PassBoard, Expo };

struct Screen {
    Screen(QWebSocket *socket, int station, ScreenKind kind, int messagesPerSecond)
        : socket(socket),
          station(station),
          kind(kind),
          rate(messagesPerSecond)
    {
    }

    QWebSocket *socket;
    int station; // 0: every station
    ScreenKind kind = ScreenKind::Kitchen;
    PassBoardFilter filter;
    QJsonObject shown;   // a board's or the expo's message as last sent, but its time
    bool hidden = false; // its page says nobody sees it
    QDateTime lastHeard;
    QTimer *silence = nullptr; // a child of the socket
    MessageRate rate;
};

class Screens final : public QObject {
    Q_OBJECT
public:
    Screens(const Clock &clock, DisplayTiming timing, QObject *parent = nullptr);
    ~Screens() override; // the sockets go with it

    Screen &Add(QWebSocket *socket, int station, ScreenKind kind);
    // Closes every socket with this code; none counts any more.
    void CloseAll(QWebSocketProtocol::CloseCode code, const QString &reason);
    void SetHidden(Screen &screen, bool hidden);

    std::list<Screen> &All() { return screens_; }
    int Count() const { return int(screens_.size()); }
    // A pass board or an expo.
    bool AnyBoard() const;
    // The kitchen screens alive, for the station watch.
    std::vector<ScreenPresence> Presence() const;

signals:
    // A text message of a screen within its rate.
    void MessageReceived(vantro::Screen &screen, const QByteArray &message);
    // A screen came or went, or its page was hidden or shown.
    void Changed();
    // A heartbeat went to every screen.
    void Beat();

private:
    void Heard(QWebSocket *socket, const QString &message);
    void Beep();
    void Close(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &why);
    void Drop(QWebSocket *socket);
    std::list<Screen>::iterator Find(QWebSocket *socket);

    const Clock &clock_;
    DisplayTiming timing_;
    QTimer *heartbeat_;
    std::list<Screen> screens_; // stable: handlers hold a Screen & while others come and go
    RefusalLog refusals_;
};

} // namespace vantro
