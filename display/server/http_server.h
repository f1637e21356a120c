#pragma once
// The HTTP and WebSocket server under the kitchen display: a small HTTP/1.1
// server of our own for GET requests, with WebSocket upgrades handed to Qt
// WebSockets. Every client is bounded before it costs much: the request head
// is read to a limit and parsed before anything else, a request with a body
// is refused without reading it, a request that does not arrive whole in
// time is closed, and sockets are counted in all and per client address.
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrlQuery>

#include "display/server/refusal_log.h"

#include <chrono>
#include <functional>
#include <variant>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace vantro {

struct RequestHead;

struct HttpRequest {
    QString path;
    QUrlQuery query;
    QByteArray cookies;           // the Cookie header
    bool fromThisMachine = false; // sent from a loopback address
};

struct HttpReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct ServerLimits {
    int sockets = 256;          // open at once, WebSockets included
    int socketsPerAddress = 32; // of one client address
    // A request's head must have arrived whole this long after the
    // connection or the answer before; an idle connection closes then too.
    std::chrono::milliseconds requestTime{10'000};
    qsizetype messageBytes = 16 * 1024; // one WebSocket message
};

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    // Called on the server's thread; the work behind the future runs
    // elsewhere, so a slow answer holds up no other request or socket.
    using AsyncHandler = std::function<QFuture<HttpReply>(const HttpRequest &)>;

    explicit HttpServer(ServerLimits limits = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    // GET of exactly this path.
    void Route(const QString &path, Handler handler);
    // GET of exactly this path, answered when the future has its reply;
    // nothing is written to a client that went away meanwhile.
    void RouteAsync(const QString &path, AsyncHandler handler);
    // WebSocket upgrades on this path reach WebSocketOpened.
    void AcceptWebSockets(const QString &path);
    // The port listened on; 0 when it could not listen.
    quint16 Listen(const QHostAddress &address, quint16 port);
    // Connections open now, WebSockets included.
    int OpenSockets() const { return open_; }

signals:
    // A WebSocket was opened; the receiver owns it. Its messages are
    // limited to the limits' size (a longer one closes it with 1009).
    void WebSocketOpened(QWebSocket *socket);

private:
    struct Client;

    void Take();
    void Read(QTcpSocket *socket);
    bool Answer(QTcpSocket *socket, const RequestHead &head);
    void AnswerLater(QTcpSocket *socket, QFuture<HttpReply> reply, bool keepAlive);
    void Write(QTcpSocket *socket, const HttpReply &reply, bool keepAlive);
    void Refuse(QTcpSocket *socket, int status, const QString &why);
    void Expire(QTcpSocket *socket);
    void Upgrade(QTcpSocket *socket);
    void Forget(QTcpSocket *socket);
    void TakeWebSockets();

    ServerLimits limits_;
    QTcpServer *listener_;
    QWebSocketServer *webSockets_;
    QHash<QString, std::variant<Handler, AsyncHandler>> routes_;
    QString webSocketPath_;
    QHash<QTcpSocket *, Client *> clients_; // connections still speaking HTTP
    QHash<QString, int> perAddress_;
    int open_ = 0;
    RefusalLog refusals_;
};

} // namespace vantro
