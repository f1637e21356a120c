/*
 * Keeps the open display sockets and their per-screen state, connecting each socket's signals to
 * this object when it is added. Incoming text passes a rate check and restarts the silence timer
 * before it is re-emitted as MessageReceived. A repeating timer broadcasts the heartbeat. A socket
 * leaves the list through Close, which sends a close frame and waits for the handshake, or through
 * Drop, which aborts at once. Both disconnect it from this object and emit Changed.
 */
#include "display/server/screens.h"

#include "display/server/screen_protocol.h"
#include "display/store/display_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

namespace vantro {

namespace {

// A socket closed by us that does not finish the closing handshake (a
// client that does not read) is cut after this long.
constexpr int kClosingMillis = 1000;

QString Peer(const QWebSocket *socket)
{
    return socket->peerAddress().toString();
}

} // namespace

Screens::Screens(const Clock &clock, DisplayTiming timing, QObject *parent)
    : QObject(parent),
      clock_(clock),
      timing_(timing),
      heartbeat_(new QTimer(this))
{
    connect(heartbeat_, &QTimer::timeout, this, &Screens::Beep);
    heartbeat_->start(timing_.heartbeat);
}

Screens::~Screens()
{
    // Taking the list first empties screens_, so any Drop reached while sockets are deleted finds
    // nothing to act on.
    for (const Screen &screen : std::exchange(screens_, {})) {
        screen.socket->disconnect(this);
        delete screen.socket;
    }
}

Screen &Screens::Add(QWebSocket *socket, int station, ScreenKind kind)
{
    Screen &screen = screens_.emplace_back(socket, station, kind, timing_.messagesPerSecond);
    screen.lastHeard = clock_.Now();
    // Parented to the socket, the timer is deleted with it, so no timeout fires after the socket
    // is gone.
    screen.silence = new QTimer(socket);
    screen.silence->setSingleShot(true);
    screen.silence->start(timing_.silence);
    connect(screen.silence, &QTimer::timeout, this, [this, socket] {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: tela" << Peer(socket) << "sem resposta há"
                                          << timing_.silence.count() / 1000 << "s: desligada";
        Drop(socket);
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { Heard(socket, message); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        Close(socket, QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("mensagem binária (1003)"));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { Drop(socket); });
    emit Changed();
    return screen;
}

void Screens::CloseAll(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    for (const Screen &screen : std::exchange(screens_, {})) {
        screen.socket->disconnect(this);
        // deleteLater on disconnected frees the socket once its closing handshake ends, since this
        // object no longer tracks it.
        connect(screen.socket, &QWebSocket::disconnected, screen.socket, &QObject::deleteLater);
        screen.socket->close(code, reason);
    }
    emit Changed();
}

void Screens::SetHidden(Screen &screen, bool hidden)
{
    if (screen.hidden == hidden)
        return;
    screen.hidden = hidden;
    emit Changed();
}

bool Screens::AnyBoard() const
{
    return std::any_of(screens_.begin(), screens_.end(),
                       [](const Screen &screen) { return screen.kind != ScreenKind::Kitchen; });
}

std::vector<ScreenPresence> Screens::Presence() const
{
    std::vector<ScreenPresence> presence;
    for (const Screen &screen : screens_) {
        if (screen.kind == ScreenKind::Kitchen)
            presence.push_back({screen.station, screen.hidden, screen.lastHeard});
    }
    return presence;
}

void Screens::Heard(QWebSocket *socket, const QString &message)
{
    const auto screen = Find(socket);
    if (screen == screens_.end())
        return; // closed by us: what it had sent before is not read
    // Over the rate, the socket is closed rather than the message just dropped. With 50 per
    // second, a burst of 51 at once closes it on the 51st.
    if (!screen->rate.Take()) {
        Close(socket, QWebSocketProtocol::CloseCodePolicyViolated,
              QStringLiteral("mais de %1 mensagens por segundo (1008)").arg(timing_.messagesPerSecond));
        return;
    }
    screen->lastHeard = clock_.Now();
    // Restarting the single-shot timer on every message is what keeps a talking socket from being
    // dropped as silent.
    screen->silence->start(timing_.silence);
    emit MessageReceived(*screen, message.toUtf8());
}

void Screens::Beep()
{
    const QByteArray beat = QJsonDocument(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("sinal")},
                                                      {QStringLiteral("agora"), clock_.Now().toMSecsSinceEpoch()}})
                                .toJson(QJsonDocument::Compact);
    // The beat text is built once, and the same bytes go to every screen.
    for (const Screen &screen : screens_)
        screen.socket->sendTextMessage(QString::fromUtf8(beat));
    emit Beat();
}

void Screens::Close(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &why)
{
    const auto screen = Find(socket);
    if (screen == screens_.end())
        return;
    refusals_.Note(why, Peer(socket));
    // Erased before close(), so Find fails for it from now on. Heard ignores its remaining
    // messages, and a second Close or Drop does nothing.
    screens_.erase(screen);
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(code, why);
    // The socket is the context object, so if the handshake finishes and deleteLater runs first,
    // the single shot is cancelled with it. Otherwise abort cuts the socket after one second.
    QTimer::singleShot(kClosingMillis, socket, [socket] { socket->abort(); });
    emit Changed();
}

// Gone without a word, or silent too long: no closing handshake to wait for.
void Screens::Drop(QWebSocket *socket)
{
    const auto screen = Find(socket);
    if (screen == screens_.end())
        return;
    screens_.erase(screen);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit Changed();
}

std::list<Screen>::iterator Screens::Find(QWebSocket *socket)
{
    return std::find_if(screens_.begin(), screens_.end(),
                        [socket](const Screen &screen) { return screen.socket == socket; });
}

} // namespace vantro
