#include "display/server/http_server.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>
#include <QWebSocket>
#include <QtGlobal>

namespace vantro {

namespace {

HttpRequest ToRequest(const QHttpServerRequest &request)
{
    HttpRequest plain;
    plain.path = request.url().path();
    plain.query = request.query();
    bool ipv4 = false;
    const quint32 peer = request.remoteAddress().toIPv4Address(&ipv4); // also an IPv4 address mapped into IPv6
    plain.fromThisMachine = ipv4 ? QHostAddress(peer).isLoopback() : request.remoteAddress().isLoopback();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    plain.cookies = request.headers().value(QHttpHeaders::WellKnownHeader::Cookie).toByteArray();
#else
    plain.cookies = request.value(QByteArrayLiteral("cookie"));
#endif
    return plain;
}

QHttpServerResponse ToResponse(const HttpReply &reply)
{
    QHttpServerResponse response(reply.contentType, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QHttpHeaders headers = response.headers();
    for (const auto &[name, value] : reply.headers)
        headers.append(name, value);
    response.setHeaders(std::move(headers));
#else
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
#endif
    return response;
}

} // namespace

HttpServer::HttpServer(QObject *parent) : QObject(parent), server_(new QHttpServer(this))
{
    connect(server_, &QAbstractHttpServer::newWebSocketConnection, this, &HttpServer::TakeWebSockets);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Later versions refuse an upgrade nobody verified; access is checked
    // on the socket itself, as with the older version.
    server_->addWebSocketUpgradeVerifier(this, [](const QHttpServerRequest &) {
        return QHttpServerWebSocketUpgradeResponse::accept();
    });
#endif
}

HttpServer::~HttpServer() = default;

void HttpServer::Route(const QString &path, Handler handler)
{
    server_->route(path, QHttpServerRequest::Method::Get,
                   [handler = std::move(handler)](const QHttpServerRequest &request) {
                       return ToResponse(handler(ToRequest(request)));
                   });
}

void HttpServer::RouteAsync(const QString &path, AsyncHandler handler)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    server_->route(path, QHttpServerRequest::Method::Get,
                   [handler = std::move(handler)](const QHttpServerRequest &request) {
                       return handler(ToRequest(request)).then([](const HttpReply &reply) {
                           return ToResponse(reply);
                       });
                   });
#else
    // This version would answer a future on a socket that may be gone by
    // then; the responder is kept instead and used only while its socket is.
    server_->route(path, QHttpServerRequest::Method::Get,
                   [this, handler = std::move(handler)](const QHttpServerRequest &request,
                                                        QHttpServerResponder &&responder) {
                       const QPointer<QTcpSocket> socket = responder.socket();
                       auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
                       handler(ToRequest(request)).then(this, [socket, kept](const HttpReply &reply) {
                           if (socket && socket->isOpen())
                               ToResponse(reply).write(std::move(*kept));
                       });
                   });
#endif
}

void HttpServer::AcceptWebSockets(const QString &path)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // This version hands an upgrade over only when a route took the request
    // without answering it; a plain GET of the path is not found.
    server_->route(path, [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        if (request.value(QByteArrayLiteral("upgrade")).isEmpty())
            responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
#else
    Q_UNUSED(path); // upgrades go through the verifier, whatever the path
#endif
}

quint16 HttpServer::Listen(const QHostAddress &address, quint16 port)
{
    auto *tcp = new QTcpServer(server_);
    if (!tcp->listen(address, port)) {
        delete tcp;
        return 0;
    }
    server_->bind(tcp);
    return tcp->serverPort();
}

void HttpServer::TakeWebSockets()
{
    while (server_->hasPendingWebSocketConnections())
        emit WebSocketOpened(server_->nextPendingWebSocketConnection().release());
}

QByteArray CookieValue(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &pair : header.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(name + '='))
            return trimmed.mid(name.size() + 1);
    }
    return {};
}

} // namespace vantro
