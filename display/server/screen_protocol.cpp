#include "display/server/screen_protocol.h"

#include <QJsonArray>

namespace vantro {

std::optional<ScreenRequest> ScreenRequest::FromJson(const QJsonObject &message)
{
    const std::optional<ScreenAction> action = kScreenActions.Find(message.value(QStringLiteral("acao")).toString());
    if (!action)
        return std::nullopt;
    ScreenRequest request;
    request.action = *action;
    request.id = message.value(QStringLiteral("id")).toInteger();
    for (const QJsonValue &id : message.value(QStringLiteral("cartoes")).toArray())
        request.cardIds << id.toInteger();
    return request;
}

QJsonObject MessageOf(ServerMessage kind)
{
    return {{QStringLiteral("tipo"), kServerMessages.Text(kind)}};
}

QJsonObject ErrorMessage(const QString &text)
{
    QJsonObject message = MessageOf(ServerMessage::Error);
    message.insert(QStringLiteral("texto"), text);
    return message;
}

} // namespace vantro
