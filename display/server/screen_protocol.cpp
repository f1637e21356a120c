/*
 * Turns a page's JSON text into a ScreenRequest, checking the fields each action needs, or into a
 * RequestFault whose words go back in an error message. It also builds the server's outgoing
 * message objects. Checking stops at the first bad field. A valid "ref" read before that point
 * stays on the fault, so the page can undo its change.
 */
#include "display/server/screen_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace vantro {

namespace {

// A whole number from 1 to the largest key; none for anything else.
std::optional<long long> Id(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated range test also fails for NaN, and trunc refuses fractions. So 0, 3.5 and
    // 2147483648 give none, while 7.0 gives 7.
    if (!(number >= 1 && number <= double(kMaxId)) || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<long long>(number);
}

QString Quoted(const QString &text)
{
    // Limits page-sent text echoed back in a fault to its first 40 characters.
    return QLatin1Char('"') + text.left(40) + QLatin1Char('"');
}

} // namespace

std::variant<ScreenRequest, RequestFault> ReadScreenRequest(QByteArrayView text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return RequestFault{QStringLiteral("mensagem não é um objeto JSON")};
    const QJsonObject message = document.object();
    ScreenRequest request;
    // ref is read before the action, so even a fault about the action carries it back. A bad ref
    // itself is reported without one.
    if (message.contains(QStringLiteral("ref"))) {
        const std::optional<long long> ref = Id(message.value(QStringLiteral("ref")));
        if (!ref)
            return RequestFault{QStringLiteral("\"ref\" não é um número inteiro positivo")};
        request.ref = *ref;
    }
    const QJsonValue named = message.value(QStringLiteral("acao"));
    // A non-string "acao" yields no action. Its toString is then empty, so the fault quotes "".
    const std::optional<ScreenAction> action = named.isString() ? kScreenActions.Find(named.toString()) : std::nullopt;
    if (!action)
        return RequestFault{QStringLiteral("ação desconhecida: ") + Quoted(named.toString()), request.ref};
    request.action = *action;
    const QString word = Quoted(named.toString());
    switch (request.action) {
    case ScreenAction::ItemDone:
    case ScreenAction::ItemForward:
    case ScreenAction::ItemBack:
    case ScreenAction::StartCard:
    case ScreenAction::Acknowledge:
    case ScreenAction::Rush:
    case ScreenAction::Print:
    case ScreenAction::Bump:
    case ScreenAction::Recall:
        if (const std::optional<long long> id = Id(message.value(QStringLiteral("id"))))
            request.id = *id;
        else
            return RequestFault{QStringLiteral("\"id\" de %1 fora de 1 a %2").arg(word).arg(kMaxId), request.ref};
        break;
    case ScreenAction::Deliver:
    case ScreenAction::Seen: {
        const QJsonArray cards = message.value(QStringLiteral("cartoes")).toArray();
        // An empty list and one over kMaxIdsPerMessage (for example 201 ids) are both refused
        // before any id is read.
        if (cards.isEmpty() || cards.size() > kMaxIdsPerMessage)
            return RequestFault{QStringLiteral("\"cartoes\" de %1 não é uma lista de 1 a %2 cartões")
                                    .arg(word)
                                    .arg(kMaxIdsPerMessage),
                                request.ref};
        for (const QJsonValue &value : cards) {
            const std::optional<long long> id = Id(value);
            if (!id)
                return RequestFault{QStringLiteral("cartão de %1 fora de 1 a %2").arg(word).arg(kMaxId), request.ref};
            request.cardIds << *id;
        }
        break;
    }
    case ScreenAction::Heartbeat:
        // toBool is false for a missing or non-boolean value, so a heartbeat without "escondida"
        // marks the page as shown.
        request.hidden = message.value(QStringLiteral("escondida")).toBool();
        break;
    case ScreenAction::UndoBump:
    case ScreenAction::ListBumped:
        break;
    }
    return request;
}

QJsonObject MessageOf(ServerMessage kind)
{
    return {{QStringLiteral("tipo"), kServerMessages.Text(kind)}};
}

QJsonObject ErrorMessage(const QString &reason, long long ref)
{
    QJsonObject message = MessageOf(ServerMessage::Error);
    message.insert(QStringLiteral("texto"), QStringLiteral("Não gravado, toque de novo"));
    message.insert(QStringLiteral("motivo"), reason);
    // 0 means no ref, matching ScreenRequest's default, so the field is left out.
    if (ref != 0)
        message.insert(QStringLiteral("ref"), ref);
    return message;
}

} // namespace vantro
