/*
 * Parses one socket message into a ScreenMessage or a MessageFault. The text must be a JSON
 * object. An optional ref is read first so every later fault can carry it back. acao is matched
 * against kActions, and the action then decides what else is required: one id, a list of card ids,
 * or the hidden flag.
 */
#include "display/model/screen_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace vantro {

namespace {

constexpr std::array<std::pair<ScreenAction, const char *>, 8> kActions{{
    {ScreenAction::ItemDone, "pronto"},
    {ScreenAction::Bump, "baixar"},
    {ScreenAction::Recall, "recuperar"},
    {ScreenAction::UndoBump, "desfazer"},
    {ScreenAction::BumpedList, "baixados"},
    {ScreenAction::Deliver, "entregar"},
    {ScreenAction::Heartbeat, "sinal"},
    {ScreenAction::Seen, "visto"},
}};

// A whole number from 1 to the largest key; none for anything else.
std::optional<long long> Id(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated range test so NaN also fails. trunc refuses fractions, so 0, 3.5 or
    // 2147483648 give none while 3.0 gives 3.
    if (!(number >= 1 && number <= double(kMaxId)) || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<long long>(number);
}

QString Quoted(const QString &text)
{
    // Keeps fault texts short: at most the first 40 characters of what was sent, in quotes.
    return QLatin1Char('"') + text.left(40) + QLatin1Char('"');
}

} // namespace

std::variant<ScreenMessage, MessageFault> ReadScreenMessage(QByteArrayView text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return MessageFault{QStringLiteral("mensagem não é um objeto JSON")};
    const QJsonObject object = document.object();
    ScreenMessage message;
    // A ref that is present but not a valid id refuses the whole message; when absent, ref stays
    // 0.
    if (object.contains(QStringLiteral("ref"))) {
        const std::optional<long long> ref = Id(object.value(QStringLiteral("ref")));
        if (!ref)
            return MessageFault{QStringLiteral("\"ref\" não é um número inteiro positivo")};
        message.ref = *ref;
    }
    const QJsonValue actionValue = object.value(QStringLiteral("acao"));
    const QString action = actionValue.toString();
    const auto known = std::find_if(kActions.begin(), kActions.end(),
                                    [&action](const auto &entry) { return action == QLatin1String(entry.second); });
    // A missing or non-string acao reads as empty text here, so the fault quotes an empty action.
    if (!actionValue.isString() || known == kActions.end())
        return MessageFault{QStringLiteral("ação desconhecida: ") + Quoted(action), message.ref};
    message.action = known->first;
    // Built before the switch so the three single-id actions share one fault text.
    const MessageFault badId{QStringLiteral("\"id\" de %1 fora de 1 a %2").arg(Quoted(action)).arg(kMaxId),
                             message.ref};
    switch (message.action) {
    case ScreenAction::ItemDone:
    case ScreenAction::Bump:
    case ScreenAction::Recall: {
        const std::optional<long long> id = Id(object.value(QStringLiteral("id")));
        if (!id)
            return badId;
        message.id = *id;
        break;
    }
    case ScreenAction::Deliver:
    case ScreenAction::Seen: {
        const QJsonValue list = object.value(QStringLiteral("cartoes"));
        // A non-array, an empty list, or one longer than kMaxIdsPerMessage is refused before any
        // id is read.
        if (!list.isArray() || list.toArray().isEmpty() || list.toArray().size() > kMaxIdsPerMessage)
            return MessageFault{QStringLiteral("\"cartoes\" de %1 não é uma lista de 1 a %2 cartões")
                                    .arg(Quoted(action))
                                    .arg(kMaxIdsPerMessage),
                                message.ref};
        for (const QJsonValue &value : list.toArray()) {
            const std::optional<long long> id = Id(value);
            // One bad id refuses the whole message; no partial list is returned.
            if (!id)
                return MessageFault{QStringLiteral("cartão de %1 fora de 1 a %2").arg(Quoted(action)).arg(kMaxId),
                                    message.ref};
            message.ids << *id;
        }
        break;
    }
    case ScreenAction::Heartbeat:
        // A missing or non-boolean escondida reads as false.
        message.hidden = object.value(QStringLiteral("escondida")).toBool();
        break;
    case ScreenAction::UndoBump:
    case ScreenAction::BumpedList:
        break;
    }
    return message;
}

} // namespace vantro
