// What a screen's or pass board's message asks of the display: one handler
// per action. A message that cannot be done changes nothing and is answered
// with an error that names the fault; the page then undoes what it showed.
#include "db/database_error.h"
#include "display/model/station_watch.h"
#include "display/paper/card_ticket.h"
#include "display/paper/screen_print.h"
#include "display/server/card_json.h"
#include "display/server/kitchen_display.h"
#include "display/store/display_log.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace vantro {

// Parses the message first, then checks the action against the screen kind, then runs it. A fault
// at either check is noted and answered with the request's ref, so the page knows which change to
// undo. A DatabaseError from any handler is caught here and nowhere deeper, so one failed write
// never reaches the socket's signal.
void KitchenDisplay::Act(Screen &screen, const QByteArray &message)
{
    const std::variant<ScreenRequest, RequestFault> read = ReadScreenRequest(message);
    if (const auto *fault = std::get_if<RequestFault>(&read))
        return Refuse(screen, fault->text, fault->ref);
    const ScreenRequest &request = std::get<ScreenRequest>(read);
    if (!Takes(screen, request.action))
        return Refuse(screen, QStringLiteral("ação não aceita nesta tela: ") + kScreenActions.Text(request.action),
                      request.ref);
    try {
        Do(screen, request);
    } catch (const DatabaseError &error) {
        // Makes Reattach, on the next one-second tick in kitchen_display.cpp, try the database
        // again and then reannounce new cards.
        storeFailing_ = true;
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha:" << kScreenActions.Text(request.action)
                                          << "não gravado:" << error.Message().simplified();
        // The screen gets a fixed text, not the database's message, which goes only to the log.
        Send(screen, ErrorMessage(QStringLiteral("banco indisponível"), request.ref));
    }
}

// Item actions are checked against the item's station and card actions against the card's, both
// before any write. Each store call hands back a card id, or 0 when nothing changed, and Changed
// pushes only a nonzero one.
void KitchenDisplay::Do(Screen &screen, const ScreenRequest &request)
{
    switch (request.action) {
    case ScreenAction::Heartbeat:
        // A heartbeat only records whether the page is hidden, which Acknowledge then reads.
        return screens_->SetHidden(screen, request.hidden);
    case ScreenAction::Seen:
        return Acknowledge(screen, request);
    case ScreenAction::ItemDone:
    case ScreenAction::ItemForward:
    case ScreenAction::ItemBack:
        if (const std::optional<QString> fault = ItemOutOfStation(screen, request.id))
            return Refuse(screen, *fault, request.ref);
        // The store call's result goes to Changed, which treats 0 as no change, so the whole card
        // is pushed again rather than the single item.
        return Changed(request.action == ScreenAction::ItemDone ? store_.ToggleItemDone(request.id)
                       : request.action == ScreenAction::ItemForward
                           ? store_.StepItem(request.id, KitchenCardStore::ItemStep::Forward)
                           : store_.StepItem(request.id, KitchenCardStore::ItemStep::Back));
    case ScreenAction::StartCard:
    case ScreenAction::Acknowledge:
    case ScreenAction::Rush:
    case ScreenAction::Print:
    case ScreenAction::Bump:
    case ScreenAction::Recall:
        if (const std::optional<QString> fault = OutOfStation(screen, {request.id}))
            return Refuse(screen, *fault, request.ref);
        return ActOnCard(screen, request);
    case ScreenAction::UndoBump:
        // No station check is made here: the screen's own station is passed as it stands, 0 on an
        // all-stations screen.
        return Changed(store_.UndoLastBump(screen.station));
    case ScreenAction::ListBumped:
        return SendRecentlyBumped(screen);
    case ScreenAction::Deliver:
        // No station check is made here either; Takes already let Deliver through only from
        // non-kitchen screens.
        return Deliver(request.cardIds);
    }
}

// Heartbeat comes from any screen. Deliver comes only from pass boards and expo, and every other
// action only from kitchen screens. For example, a pass board sending Bump gives true == false,
// which is false, so it is refused.
bool KitchenDisplay::Takes(const Screen &screen, ScreenAction action)
{
    if (action == ScreenAction::Heartbeat)
        return true;
    return (screen.kind != ScreenKind::Kitchen) == (action == ScreenAction::Deliver);
}

// Do sends six actions here and five have their own case, so the default is reached only by Bump.
void KitchenDisplay::ActOnCard(const Screen &screen, const ScreenRequest &request)
{
    switch (request.action) {
    case ScreenAction::StartCard:
        return Changed(store_.StartItems(request.id));
    case ScreenAction::Acknowledge:
        return Changed(store_.AcknowledgeAllergy(request.id));
    case ScreenAction::Rush:
        return Changed(store_.ToggleRush(request.id));
    case ScreenAction::Recall:
        return Changed(store_.Recall(request.id));
    case ScreenAction::Print:
        return Print(screen, request);
    default:
        return Bump(screen, request.id, request.ref);
    }
}

// A card whose allergy alert no cook has seen stays: the screen says why.
void KitchenDisplay::Bump(const Screen &screen, long long cardId, long long ref)
{
    // A result of 0 means nothing was bumped. Only then is the card reread, to tell an unseen
    // allergy alert apart from other reasons; those other reasons get no message, because
    // Changed(0) returns at once.
    const long long bumped = store_.Bump(cardId);
    if (bumped == 0) {
        const std::vector<StoredCard> card = store_.Cards({cardId});
        if (!card.empty() && card.front().AwaitsAcknowledgement())
            return Send(screen, ErrorMessage(QStringLiteral("Alergia: toque em \"Ciente\" antes de baixar"), ref));
    }
    Changed(bumped);
}

namespace {

// Why a screen may not act on these cards, given the stations of those
// that exist: one does not, or belongs to a station the screen does not show.
std::optional<QString> StationFault(const Screen &screen, const QList<long long> &cardIds,
                                    const QHash<long long, int> &stations)
{
    // Stops at the first fault, so the message names a single card. A screen on station 0 accepts
    // any card that exists.
    for (const long long id : cardIds) {
        if (!stations.contains(id))
            return QStringLiteral("cartão %1 não existe").arg(id);
        if (screen.station != 0 && stations.value(id) != screen.station)
            return QStringLiteral("cartão %1 é da %2").arg(id).arg(StationName(stations.value(id)));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> KitchenDisplay::OutOfStation(const Screen &screen, const QList<long long> &cardIds)
{
    // All ids are resolved in one store read; StationFault takes an id missing from the returned
    // hash as a card that does not exist.
    return StationFault(screen, cardIds, store_.StationsOf(cardIds));
}

std::optional<QString> KitchenDisplay::ItemOutOfStation(const Screen &screen, long long itemId)
{
    // An empty result means the store found no such item.
    const std::optional<int> station = store_.StationOfItem(itemId);
    if (!station)
        return QStringLiteral("item %1 não existe").arg(itemId);
    if (screen.station != 0 && *station != screen.station)
        return QStringLiteral("item %1 é da %2").arg(itemId).arg(StationName(*station));
    return std::nullopt;
}

// Cards the screen drew. A hidden page's word does not count: nobody looks.
// Those another screen acknowledged already are checked from memory.
void KitchenDisplay::Acknowledge(Screen &screen, const ScreenRequest &request)
{
    // Ids some screen already acknowledged get their station from acknowledged_ without a query.
    // Only the rest are read from the store, and the two maps are merged before the same check
    // other card actions get.
    QHash<long long, int> stations;
    QList<long long> unknown;
    for (const long long id : request.cardIds) {
        if (const std::optional<int> station = acknowledged_.StationOf(id))
            stations.insert(id, *station);
        else
            unknown << id;
    }
    const QHash<long long, int> read = unknown.isEmpty() ? QHash<long long, int>() : store_.StationsOf(unknown);
    stations.insert(read);
    if (const std::optional<QString> fault = StationFault(screen, request.cardIds, stations))
        return Refuse(screen, *fault, request.ref);
    // A hidden page is still checked and refused on a fault, but its word writes nothing.
    if (screen.hidden)
        return;
    if (!unknown.isEmpty()) {
        // Only ids not yet in memory are written, then remembered with their stations, so another
        // screen seeing them skips the store. paper_ still hears of every id.
        store_.Acknowledge(unknown);
        acknowledged_.Add(read);
    }
    paper_.Seen(request.cardIds);
}

// A card on paper at a cook's word: queued for the relay, which prints it
// at once; the screen hears where.
void KitchenDisplay::Print(const Screen &screen, const ScreenRequest &request)
{
    const std::vector<StoredCard> cards = store_.Cards({request.id});
    // A missing card and a station without a kitchen printer both end in the same refusal.
    const std::optional<Destination> printer = cards.empty() ? std::nullopt
                                                             : ScreenPrinter(routing_, cards.front().station);
    if (!printer)
        return Refuse(screen, QStringLiteral("nenhuma impressora da cozinha configurada"), request.ref);
    if (setup_.printOwner.isEmpty())
        return Refuse(screen, QStringLiteral("sem fila de impressão"), request.ref);
    const StoredCard &card = cards.front();
    // The job is queued through the store's own attachment; a false return is refused with the
    // printer's name.
    if (!EnqueuePrintJobFor(store_.Attachment(), setup_.printOwner,
                            CardPrintJob(ScreenPrintHeading, card, *printer, routing_.kitchenFontSize)))
        return Refuse(screen, QStringLiteral("a impressora \"%1\" não imprime").arg(PrinterName(*printer)),
                      request.ref);
    qCInfo(DisplayLog()).noquote() << QStringLiteral("monitor da cozinha: %1, pedido %2 mesa %3 impresso da tela: "
                                                     "na fila da impressora \"%4\"")
                                          .arg(StationName(card.station), card.orderNumber, card.table,
                                               PrinterName(*printer));
    // Tells the relay that jobs are waiting; the screen then gets the card id and the printer
    // name.
    emit PrintJobsQueued();
    QJsonObject message = MessageOf(ServerMessage::Printed);
    message.insert(QStringLiteral("id"), card.id);
    message.insert(QStringLiteral("impressora"), PrinterName(*printer));
    Send(screen, message);
}

void KitchenDisplay::Refuse(const Screen &screen, const QString &fault, long long ref)
{
    // Each refusal is noted with the client's address before the error goes out.
    refusals_.Note(QStringLiteral("mensagem de tela: ") + fault, screen.socket->peerAddress().toString());
    Send(screen, ErrorMessage(fault, ref));
}

// A card changed (0: none did): to every screen and board.
void KitchenDisplay::Changed(long long cardId)
{
    if (cardId == 0)
        return;
    Push(store_.Cards({cardId}));
    RefreshBoards();
}

void KitchenDisplay::SendRecentlyBumped(const Screen &screen)
{
    QJsonObject message = MessageOf(ServerMessage::Bumped);
    message.insert(QStringLiteral("cartoes"), CardsJson(store_.RecentlyBumped(screen.station)));
    Send(screen, message);
}

// An order delivered at the pass: every card of it, as the board showed it.
void KitchenDisplay::Deliver(const QList<long long> &cardIds)
{
    // The store returns the ids it actually delivered; when there are none, nothing is pushed and
    // no board is refreshed.
    const QList<long long> delivered = store_.Deliver(cardIds);
    if (delivered.isEmpty())
        return;
    Push(store_.Cards(delivered));
    RefreshBoards();
}

} // namespace vantro
