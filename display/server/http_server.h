#pragma once
// The HTTP and WebSocket server under the kitchen display. The only place
// that uses the HTTP server library: its API changed between the Qt of
// Debian 12 and later ones, so the rest of the program sees plain values.
#include <QByteArray>
#include <QFuture>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrlQuery>

#include <functional>

class QHttpServer;
class QWebSocket;

namespace vantro {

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

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    // Called on the server's thread; the work behind the future runs
    // elsewhere, so a slow answer holds up no other request or socket.
    using AsyncHandler = std::function<QFuture<HttpReply>(const HttpRequest &)>;

    explicit HttpServer(QObject *parent = nullptr);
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

signals:
    // A WebSocket was opened on any path; the receiver owns it.
    void WebSocketOpened(QWebSocket *socket);

private:
    void TakeWebSockets();

    QHttpServer *server_; // a child: it moves to the thread its owner moves to
};

// The value of one cookie in a Cookie header; empty when absent.
QByteArray CookieValue(const QByteArray &header, const QByteArray &name);

} // namespace vantro
