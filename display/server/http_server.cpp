#include "display/server/http_server.h"

#include "display/server/request_head.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>

namespace vantro {

namespace {

QByteArray Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

QByteArray Response(const HttpReply &reply, bool keepAlive)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + Reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return bytes + reply.body;
}

HttpReply Plain(int status, const QString &text)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8() + '\n', {}};
}

// A refused client may still be sending what we will not read.
constexpr int kDismissMillis = 1000;

// Sends the answer and ends our side of the connection. What the client
// still sends is thrown away as it comes for a moment, so that the answer
// reaches it rather than a reset; then the connection is cut.
void Dismiss(QTcpSocket *socket, const QByteArray &answer)
{
    socket->write(answer);
    socket->flush();
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kDismissMillis, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->skip(socket->bytesAvailable());
}

// Also an IPv4 address mapped into IPv6, as a dual-stack listener sees it.
bool IsLoopback(const QHostAddress &address)
{
    bool ipv4 = false;
    const quint32 peer = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(peer).isLoopback() : address.isLoopback();
}

bool Digits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

namespace {

// A child of a connection's socket that lives as long as it does.
class Seat final : public QObject {
public:
    Seat(QTcpSocket *socket, std::function<void()> release) : QObject(socket), release_(std::move(release)) {}
    ~Seat() override { release_(); }

private:
    std::function<void()> release_;
};

} // namespace

struct HttpServer::Client {
    QTimer *deadline; // a child of the socket; the socket's signals reach us through it
    bool answering = false;
};

HttpServer::HttpServer(ServerLimits limits, QObject *parent)
    : QObject(parent),
      limits_(limits),
      listener_(new QTcpServer(this)),
      webSockets_(new QWebSocketServer(QStringLiteral("vantro"), QWebSocketServer::NonSecureMode, this))
{
    connect(listener_, &QTcpServer::newConnection, this, &HttpServer::Take);
    webSockets_->setHandshakeTimeout(limits_.requestTime);
    connect(webSockets_, &QWebSocketServer::newConnection, this, &HttpServer::TakeWebSockets);
}

HttpServer::~HttpServer()
{
    // The sockets still speaking HTTP go first, while the counts they
    // update on their way out still exist.
    for (QTcpSocket *socket : clients_.keys())
        delete socket;
}

void HttpServer::Route(const QString &path, Handler handler)
{
    routes_.insert(path, std::move(handler));
}

void HttpServer::RouteAsync(const QString &path, AsyncHandler handler)
{
    routes_.insert(path, std::move(handler));
}

void HttpServer::AcceptWebSockets(const QString &path)
{
    webSocketPath_ = path;
}

quint16 HttpServer::Listen(const QHostAddress &address, quint16 port)
{
    return listener_->listen(address, port) ? listener_->serverPort() : 0;
}

void HttpServer::Take()
{
    while (QTcpSocket *socket = listener_->nextPendingConnection()) {
        // A head longer than the limit is refused before more is read.
        socket->setReadBufferSize(kMaxRequestHead + 1);
        const QString address = socket->peerAddress().toString();
        int &fromAddress = perAddress_[address];
        if (open_ >= limits_.sockets || fromAddress >= limits_.socketsPerAddress) {
            refusals_.Note(open_ >= limits_.sockets
                               ? QStringLiteral("%1 conexões abertas no total (503)").arg(limits_.sockets)
                               : QStringLiteral("%1 conexões abertas deste endereço (503)").arg(fromAddress),
                           address);
            if (fromAddress == 0)
                perAddress_.remove(address);
            Dismiss(socket, Response(Plain(503, QStringLiteral("Conexões demais")), false));
            continue;
        }
        ++open_;
        ++fromAddress;
        // Counted until the socket is gone, as a WebSocket too: the
        // WebSocket takes the socket's signals, but deletes it in the end.
        new Seat(socket, [server = QPointer<HttpServer>(this), address] {
            if (!server)
                return;
            --server->open_;
            if (--server->perAddress_[address] <= 0)
                server->perAddress_.remove(address);
        });
        auto *client = new Client{new QTimer(socket)};
        client->deadline->setSingleShot(true);
        client->deadline->start(limits_.requestTime);
        clients_.insert(socket, client);
        connect(client->deadline, &QTimer::timeout, this, [this, socket] { Expire(socket); });
        connect(socket, &QTcpSocket::readyRead, client->deadline, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, client->deadline, [socket] { socket->deleteLater(); });
        connect(socket, &QObject::destroyed, this, [this, socket] { delete clients_.take(socket); });
    }
}

void HttpServer::Read(QTcpSocket *socket)
{
    Client *client = clients_.value(socket);
    while (client && !client->answering && socket->bytesAvailable() > 0) {
        const HeadReading reading = ReadRequestHead(socket->peek(kMaxRequestHead + 1));
        switch (reading.outcome) {
        case HeadReading::Outcome::Incomplete:
            return;
        case HeadReading::Outcome::TooLarge:
            return Refuse(socket, 431, QStringLiteral("cabeçalho acima de %1 KB").arg(kMaxRequestHead / 1024));
        case HeadReading::Outcome::Malformed:
            return Refuse(socket, 400, QStringLiteral("pedido malformado"));
        case HeadReading::Outcome::Complete:
            if (!Answer(socket, reading.head))
                return;
            break;
        }
    }
}

// False when the connection is no longer this server's to read.
bool HttpServer::Answer(QTcpSocket *socket, const RequestHead &head)
{
    const QByteArray length = head.Header("content-length");
    if (head.Has("content-length") && !Digits(length)) {
        Refuse(socket, 400, QStringLiteral("Content-Length inválido"));
        return false;
    }
    // No page takes a body: one announced is refused unread.
    if (head.Has("transfer-encoding") || length.count('0') != length.size()) {
        Refuse(socket, 413, QStringLiteral("pedido com corpo"));
        return false;
    }
    if (head.method != "GET") {
        Refuse(socket, 405, QStringLiteral("método %1").arg(QString::fromLatin1(head.method.left(16))));
        return false;
    }
    const QUrl url = QUrl::fromEncoded(head.target, QUrl::StrictMode);
    if (!url.isValid()) {
        Refuse(socket, 400, QStringLiteral("endereço malformado"));
        return false;
    }
    const HttpRequest request{url.path(), QUrlQuery(url), head.Header("cookie"), IsLoopback(socket->peerAddress())};
    if (!webSocketPath_.isEmpty() && request.path == webSocketPath_
        && head.Header("upgrade").toLower() == "websocket") {
        Upgrade(socket);
        return false;
    }
    socket->skip(head.length);
    const QByteArray connection = head.Header("connection").toLower();
    const bool keepAlive = head.version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
    const auto route = routes_.constFind(request.path);
    if (route == routes_.cend()) {
        Write(socket, Plain(404, QStringLiteral("Página não encontrada")), keepAlive);
    } else if (const auto *handler = std::get_if<Handler>(&*route)) {
        Write(socket, (*handler)(request), keepAlive);
    } else {
        AnswerLater(socket, std::get<AsyncHandler>(*route)(request), keepAlive);
        return false;
    }
    return keepAlive;
}

void HttpServer::AnswerLater(QTcpSocket *socket, QFuture<HttpReply> reply, bool keepAlive)
{
    Client *client = clients_.value(socket);
    client->answering = true;
    client->deadline->stop();
    const QPointer<QTcpSocket> alive = socket;
    reply.then(this, [this, alive, keepAlive](const HttpReply &answer) {
        if (!alive || !clients_.contains(alive))
            return;
        clients_.value(alive)->answering = false;
        Write(alive, answer, keepAlive && alive->state() == QAbstractSocket::ConnectedState);
        if (keepAlive)
            Read(alive);
    });
}

void HttpServer::Write(QTcpSocket *socket, const HttpReply &reply, bool keepAlive)
{
    socket->write(Response(reply, keepAlive));
    // The next request, or the end of this one's answer, within the limit.
    clients_.value(socket)->deadline->start(limits_.requestTime);
    if (!keepAlive)
        socket->disconnectFromHost();
}

void HttpServer::Refuse(QTcpSocket *socket, int status, const QString &why)
{
    refusals_.Note(QStringLiteral("%1 (%2)").arg(why).arg(status), socket->peerAddress().toString());
    HttpReply reply = Plain(status, why);
    if (status == 405)
        reply.headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET")});
    Forget(socket);
    Dismiss(socket, Response(reply, false));
}

// Nothing whole arrived in time: the rest of a request, or the next one on
// an idle connection (closed without a word), or the end of an answer the
// client does not read.
void HttpServer::Expire(QTcpSocket *socket)
{
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0) {
        refusals_.Note(QStringLiteral("pedido incompleto em %1 s (408)").arg(limits_.requestTime.count() / 1000.0),
                       socket->peerAddress().toString());
        Forget(socket);
        Dismiss(socket, Response(Plain(408, QStringLiteral("Pedido incompleto")), false));
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void HttpServer::Upgrade(QTcpSocket *socket)
{
    // The WebSocket server reads the same head again: nothing was taken
    // from the socket.
    Forget(socket);
    // Room for a whole message and the frames around it; what a client
    // sends beyond that waits in the kernel until the socket reads on.
    socket->setReadBufferSize(2 * limits_.messageBytes);
    webSockets_->handleConnection(socket);
}

// Our reading of the connection ends: its signals no longer reach us.
void HttpServer::Forget(QTcpSocket *socket)
{
    const Client *client = clients_.take(socket);
    delete client->deadline;
    delete client;
}

void HttpServer::TakeWebSockets()
{
    while (QWebSocket *socket = webSockets_->nextPendingConnection()) {
        socket->setMaxAllowedIncomingMessageSize(quint64(limits_.messageBytes));
        socket->setMaxAllowedIncomingFrameSize(quint64(limits_.messageBytes));
        emit WebSocketOpened(socket);
    }
}

} // namespace vantro
