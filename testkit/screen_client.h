#pragma once
// A screen of the kitchen display as the server tests see it: a WebSocket
// with the pairing cookie and every message it received (or, for a screen
// that runs for long, each message handed to `onMessage` and not kept).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTest>
#include <QWebSocket>

#include <functional>

namespace vantro::test {

const QString kCode = QStringLiteral("abcdefghijkmnpqrstuvw");

// A screen: its socket and every message it received but the heartbeats,
// which it answers as a page does while `answers` holds.
struct Client {
    QWebSocket socket;
    QList<QJsonObject> messages;
    int beats = 0;
    bool answers = true;
    std::function<void(const QJsonObject &)> onMessage;

    Client(int port, const QString &query, const QString &cookie = QStringLiteral("vantro_monitor=") + kCode,
           const QByteArray &origin = {})
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message[QStringLiteral("tipo")] == QStringLiteral("sinal")) {
                if (++beats && answers)
                    socket.sendTextMessage(QStringLiteral(R"({"acao":"sinal"})"));
            } else if (onMessage) {
                onMessage(message);
            } else {
                messages << message;
            }
        });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?%2").arg(port).arg(query)));
        request.setRawHeader("Cookie", cookie.toLatin1());
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin);
        socket.open(request);
    }
    // Ids and states of the cards in message n.
    QStringList Cards(qsizetype n) const
    {
        QStringList cards;
        for (const QJsonValue &card : messages.value(n).value(QStringLiteral("cartoes")).toArray())
            cards << QStringLiteral("%1 %2")
                         .arg(card[QStringLiteral("id")].toInteger())
                         .arg(card[QStringLiteral("estado")].toString());
        return cards;
    }
    bool WaitFor(qsizetype count)
    {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, 5000);
    }
    // A pass board's orders in its last message: "pedido mesa (card ids)".
    QStringList Orders() const
    {
        QStringList orders;
        for (const QJsonValue &order : messages.value(messages.size() - 1).value(QStringLiteral("pedidos")).toArray()) {
            QStringList cards;
            for (const QJsonValue &id : order[QStringLiteral("cartoes")].toArray())
                cards << QString::number(id.toInteger());
            orders << QStringLiteral("%1 %2 (%3)")
                          .arg(order[QStringLiteral("pedido")].toString(), order[QStringLiteral("mesa")].toString(),
                               cards.join(QLatin1Char(',')));
        }
        return orders;
    }
};

} // namespace vantro::test
