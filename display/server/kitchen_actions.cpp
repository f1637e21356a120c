// What a screen's or pass board's message asks of the display. A message
// that cannot be done changes nothing and is answered with an error that
// names the fault; the page then undoes what it showed.
#include "db/database_error.h"
#include "display/server/kitchen_display.h"
#include "display/store/display_log.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace vantro {

void KitchenDisplay::Act(Screen &screen, const QByteArray &message)
{
    const std::variant<ScreenMessage, MessageFault> read = ReadScreenMessage(message);
    if (const auto *fault = std::get_if<MessageFault>(&read))
        return Refuse(screen, fault->text, fault->ref);
    const ScreenMessage &action = std::get<ScreenMessage>(read);
    try {
        Do(screen, action);
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: ação não gravada:" << error.Message().simplified();
        Refuse(screen, QStringLiteral("banco indisponível"), action.ref);
    }
}

void KitchenDisplay::Do(Screen &screen, const ScreenMessage &message)
{
    if (message.action == ScreenAction::Heartbeat)
        return screens_->SetHidden(screen, message.hidden);
    if ((message.action == ScreenAction::Deliver) != screen.board)
        return Refuse(screen,
                      screen.board ? QStringLiteral("ação de tela da cozinha num painel")
                                   : QStringLiteral("ação de painel numa tela da cozinha"),
                      message.ref);
    long long changed = 0;
    switch (message.action) {
    case ScreenAction::Deliver:
        return ActOnBoard(message.ids);
    case ScreenAction::Seen:
        if (const std::optional<QString> fault = OutOfStation(screen, message.ids))
            return Refuse(screen, *fault, message.ref);
        return Acknowledge(screen, message.ids);
    case ScreenAction::ItemDone: {
        const std::optional<int> station = store_.StationOfItem(message.id);
        if (!station)
            return Refuse(screen, QStringLiteral("item %1 não existe").arg(message.id), message.ref);
        if (screen.station != 0 && *station != screen.station)
            return Refuse(screen, QStringLiteral("item %1 é da %2").arg(message.id).arg(StationName(*station)),
                          message.ref);
        changed = store_.ToggleItemDone(message.id);
        break;
    }
    case ScreenAction::Bump:
    case ScreenAction::Recall:
        if (const std::optional<QString> fault = OutOfStation(screen, {message.id}))
            return Refuse(screen, *fault, message.ref);
        changed = message.action == ScreenAction::Bump ? store_.Bump(message.id) : store_.Recall(message.id);
        break;
    case ScreenAction::UndoBump:
        changed = store_.UndoLastBump(screen.station);
        break;
    case ScreenAction::BumpedList:
        return Send(screen, QJsonObject{{QStringLiteral("tipo"), QStringLiteral("baixados")},
                                        {QStringLiteral("cartoes"), store_.RecentlyBumped(screen.station)}});
    case ScreenAction::Heartbeat:
        break;
    }
    if (changed != 0) {
        Push(store_.Cards({changed}));
        RefreshBoards();
    }
}

// Why a screen may not act on these cards: one does not exist, or belongs
// to a station the screen does not show.
std::optional<QString> KitchenDisplay::OutOfStation(const Screen &screen, const QList<long long> &cardIds)
{
    const QHash<long long, int> stations = store_.StationsOf(cardIds);
    for (const long long id : cardIds) {
        if (!stations.contains(id))
            return QStringLiteral("cartão %1 não existe").arg(id);
        if (screen.station != 0 && stations.value(id) != screen.station)
            return QStringLiteral("cartão %1 é da %2").arg(id).arg(StationName(stations.value(id)));
    }
    return std::nullopt;
}

// Cards the screen drew. A hidden page's word does not count: nobody looks.
void KitchenDisplay::Acknowledge(Screen &screen, const QList<long long> &cardIds)
{
    if (screen.hidden)
        return;
    store_.Acknowledge(cardIds);
    paper_.Seen(cardIds);
}

void KitchenDisplay::Refuse(const Screen &screen, const QString &fault, long long ref)
{
    refusals_.Note(QStringLiteral("mensagem de tela: ") + fault, screen.socket->peerAddress().toString());
    QJsonObject answer{{QStringLiteral("tipo"), QStringLiteral("erro")},
                       {QStringLiteral("texto"), QStringLiteral("Não gravado, toque de novo")},
                       {QStringLiteral("motivo"), fault}};
    if (ref != 0)
        answer.insert(QStringLiteral("ref"), ref);
    Send(screen, answer);
}

// An order delivered at the pass: every card of it, as the board showed it.
void KitchenDisplay::ActOnBoard(const QList<long long> &cardIds)
{
    const QList<long long> delivered = store_.Deliver(cardIds);
    if (delivered.isEmpty())
        return;
    Push(store_.Cards(delivered));
    RefreshBoards();
}

} // namespace vantro
