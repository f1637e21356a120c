#include "display/server/kitchen_display.h"

#include "db/database_error.h"
#include "display/server/card_json.h"
#include "display/store/display_log.h"
#include "display/store/history_pruner.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace vantro {

namespace {

const QByteArray kCookie = QByteArrayLiteral("vantro_monitor");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
// Orders relayed longer ago than this are a past service, off the pass boards.
constexpr int kPassBoardHours = 12;

QByteArray Resource(const QString &name)
{
    QFile file(QStringLiteral(":/cozinha/") + name);
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return file.readAll();
}

HttpReply NotPaired()
{
    return {403, kHtml, Resource(QStringLiteral("parear.html")), {}};
}

// Station N of /cozinha/N, 0 for all; -1 for anything else.
int StationOf(const QString &text)
{
    bool ok = false;
    const int station = text.isEmpty() ? 0 : text.toInt(&ok);
    return (text.isEmpty() || ok) && station >= 0 && station <= 4 ? station : -1;
}

// What a refused message is told, and the log: the action it named, cut short.
QString Refusal(const QJsonObject &message, bool known)
{
    const QString named = message.value(QStringLiteral("acao")).toString().left(40);
    if (known)
        return QStringLiteral("Ação não aceita nesta tela: ") + named;
    return named.isEmpty() ? QStringLiteral("Mensagem sem ação conhecida")
                           : QStringLiteral("Ação desconhecida: ") + named;
}

} // namespace

KitchenDisplay::KitchenDisplay(MonitorSettings settings, QString pairingCode, const Connection &mainDatabase,
                               const Clock &clock, QObject *parent)
    : QObject(parent),
      settings_(settings),
      pairingCode_(std::move(pairingCode)),
      clock_(clock),
      store_(mainDatabase, clock),
      timesReport_(mainDatabase, clock)
{
}

KitchenDisplay::~KitchenDisplay()
{
    for (const Screen &screen : std::exchange(screens_, {})) {
        screen.socket->disconnect(this);
        delete screen.socket;
    }
}

bool KitchenDisplay::Start()
{
    // Made here, on the display's thread: the server keeps objects of its
    // own that a later move to another thread would leave behind.
    http_ = new HttpServer(this);
    const QByteArray script = QByteArrayLiteral("text/javascript; charset=utf-8");
    http_->Route(QStringLiteral("/cozinha"),
                 [this](const HttpRequest &r) { return Page(r, QStringLiteral("cozinha.html"), kHtml); });
    for (int station = 1; station <= 4; ++station)
        http_->Route(QStringLiteral("/cozinha/%1").arg(station),
                     [this](const HttpRequest &r) { return Page(r, QStringLiteral("cozinha.html"), kHtml); });
    http_->Route(QStringLiteral("/cozinha.js"),
                 [this, script](const HttpRequest &r) { return Page(r, QStringLiteral("cozinha.js"), script); });
    http_->Route(QStringLiteral("/cozinha.css"), [this](const HttpRequest &r) {
        return Page(r, QStringLiteral("cozinha.css"), QByteArrayLiteral("text/css; charset=utf-8"));
    });
    const QByteArray style = QByteArrayLiteral("text/css; charset=utf-8");
    for (const auto &[path, resource, type] :
         {std::tuple{QStringLiteral("/pronto"), QStringLiteral("pronto.html"), kHtml},
          std::tuple{QStringLiteral("/pronto.js"), QStringLiteral("pronto.js"), script},
          std::tuple{QStringLiteral("/pronto.css"), QStringLiteral("pronto.css"), style},
          std::tuple{QStringLiteral("/expo"), QStringLiteral("expo.html"), kHtml},
          std::tuple{QStringLiteral("/expo.js"), QStringLiteral("expo.js"), script},
          std::tuple{QStringLiteral("/expo.css"), QStringLiteral("expo.css"), style},
          std::tuple{QStringLiteral("/comum.js"), QStringLiteral("comum.js"), script},
          std::tuple{QStringLiteral("/protocol.js"), QStringLiteral("protocol.js"), script},
          std::tuple{QStringLiteral("/comum.css"), QStringLiteral("comum.css"), style}})
        http_->Route(path, [this, resource, type](const HttpRequest &r) { return Page(r, resource, type); });
    http_->Route(QStringLiteral("/parear"), [this](const HttpRequest &r) { return Pair(r); });
    http_->Route(QStringLiteral("/saude"), [this](const HttpRequest &r) { return Health(r); });
    timesReport_.Serve(
        *http_, [this](const HttpRequest &r) { return Paired(r.cookies); }, NotPaired());
    http_->AcceptWebSockets(QStringLiteral("/ws"));
    connect(http_, &HttpServer::WebSocketOpened, this, &KitchenDisplay::Accept);
    if (http_->Listen(QHostAddress::Any, quint16(settings_.port)) == 0) {
        qCCritical(DisplayLog()).noquote()
            << "monitor da cozinha: porta" << settings_.port << "indisponível; as telas da cozinha não abrem";
        return false;
    }
    try {
        store_.Open();
    } catch (const DatabaseError &error) {
        qCCritical(DisplayLog()).noquote() << "monitor da cozinha sem banco:" << error.Message().simplified();
    }
    qCInfo(DisplayLog()).noquote() << "monitor da cozinha na porta" << settings_.port;
    AnnounceNewCards();
    (new HistoryPruner(store_, clock_, settings_.historyDays, {}, this))->Start();
    history_ = new EstimateHistory(store_.Model(), clock_, this);
    connect(history_, &EstimateHistory::Loaded, this, &KitchenDisplay::RefreshBoards);
    history_->Start();
    // Estimates move on with the time too: an item cooking past its median.
    auto *boardsEvery = new QTimer(this);
    connect(boardsEvery, &QTimer::timeout, this, &KitchenDisplay::RefreshBoards);
    boardsEvery->start(60'000);
    return true;
}

void KitchenDisplay::AnnounceNewCards()
{
    try {
        Push(store_.Cards(store_.AnnounceNewCards()));
        RefreshBoards();
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote()
            << "monitor da cozinha: cartões novos não lidos:" << error.Message().simplified();
    }
}

void KitchenDisplay::SetPairingCode(const QString &code)
{
    pairingCode_ = code;
    for (const Screen &screen : std::exchange(screens_, {}))
        screen.socket->close(QWebSocketProtocol::CloseCode(4403), QStringLiteral("novo código"));
    emit ScreensChanged(0);
}

void KitchenDisplay::SetHealth(const QJsonObject &health)
{
    for (auto part = health.begin(); part != health.end(); ++part)
        health_.insert(part.key(), part.value());
}

bool KitchenDisplay::Paired(const QByteArray &cookies) const
{
    return !pairingCode_.isEmpty() && CookieValue(cookies, kCookie) == pairingCode_.toLatin1();
}

HttpReply KitchenDisplay::Page(const HttpRequest &request, const QString &resource, const QByteArray &type)
{
    if (!Paired(request.cookies))
        return NotPaired();
    return {200, type, Resource(resource), {{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}}};
}

HttpReply KitchenDisplay::Pair(const HttpRequest &request)
{
    const QString code = request.query.queryItemValue(QStringLiteral("codigo"));
    if (pairingCode_.isEmpty() || code != pairingCode_) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: pareamento recusado";
        return NotPaired();
    }
    return {302,
            kHtml,
            QByteArray(),
            {{QByteArrayLiteral("Set-Cookie"),
              kCookie + '=' + code.toLatin1() + "; Path=/; Max-Age=315360000; HttpOnly; SameSite=Strict"},
             {QByteArrayLiteral("Location"), QByteArrayLiteral("/cozinha")}}};
}

// Monitoring on this machine asks without a cookie; other machines must pair.
HttpReply KitchenDisplay::Health(const HttpRequest &request)
{
    if (!request.fromThisMachine && !Paired(request.cookies)
        && request.query.queryItemValue(QStringLiteral("codigo")) != pairingCode_)
        return NotPaired();
    QJsonObject health = health_;
    health.insert(QStringLiteral("telas"), int(screens_.size()));
    health.insert(QStringLiteral("seq"), store_.LastSeq());
    return {200, QByteArrayLiteral("application/json"), QJsonDocument(health).toJson(QJsonDocument::Compact), {}};
}

void KitchenDisplay::Accept(QWebSocket *socket)
{
    const QUrlQuery query(socket->requestUrl());
    const int station = StationOf(query.queryItemValue(QStringLiteral("estacao")));
    // A browser names the page that opens a socket: only our own pages may.
    const QUrl origin(socket->origin());
    const bool ownPage = socket->origin().isEmpty()
                         || origin.authority().toLatin1() == socket->request().rawHeader("Host");
    if (!Paired(socket->request().rawHeader("Cookie")) || station < 0 || !ownPage) {
        socket->close(QWebSocketProtocol::CloseCode(4403), QStringLiteral("não pareado"));
        socket->deleteLater();
        return;
    }
    const QString panel = query.queryItemValue(QStringLiteral("painel"));
    const Kind kind = panel == QStringLiteral("pronto") ? Kind::PassBoard
                      : panel == QStringLiteral("expo") ? Kind::Expo
                                                        : Kind::Kitchen;
    screens_.push_back({socket, station, kind, {}, {}});
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &message) {
        for (Screen &screen : screens_) {
            if (screen.socket == socket)
                Act(screen, message.toUtf8());
        }
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { Drop(socket); });
    emit ScreensChanged(int(screens_.size()));

    const long long since = query.queryItemValue(QStringLiteral("desde")).toLongLong();
    try {
        if (kind != Kind::Kitchen) {
            const QString waiter = query.queryItemValue(QStringLiteral("garcom"));
            if (kind == Kind::PassBoard && !waiter.isEmpty())
                screens_.back().filter = {true, store_.WaiterName(waiter)};
            RefreshBoards();
            return;
        }
        const bool complete = since <= 0 || since > store_.LastSeq();
        Send(screens_.back(),
             CardsMessage(complete ? store_.OpenCards(station) : store_.ChangedSince(since, station), complete));
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: cartões não lidos:" << error.Message().simplified();
        socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, QStringLiteral("banco indisponível"));
    }
}

void KitchenDisplay::Act(Screen &screen, const QByteArray &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    const std::optional<ScreenRequest> request = ScreenRequest::FromJson(object);
    if (!request || !Takes(screen, request->action)) {
        const QString refusal = Refusal(object, request.has_value());
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: mensagem recusada:" << refusal;
        Send(screen, ErrorMessage(refusal));
        return;
    }
    try {
        switch (request->action) {
        case ScreenAction::ItemDone:
            return Changed(store_.ToggleItemDone(request->id));
        case ScreenAction::ItemForward:
            return Changed(store_.StepItem(request->id, KitchenCardStore::ItemStep::Forward));
        case ScreenAction::ItemBack:
            return Changed(store_.StepItem(request->id, KitchenCardStore::ItemStep::Back));
        case ScreenAction::StartCard:
            return Changed(store_.StartItems(request->id));
        case ScreenAction::Acknowledge:
            return Changed(store_.Acknowledge(request->id));
        case ScreenAction::Rush:
            return Changed(store_.ToggleRush(request->id));
        case ScreenAction::Bump:
            return Bump(screen, request->id);
        case ScreenAction::Recall:
            return Changed(store_.Recall(request->id));
        case ScreenAction::UndoBump:
            return Changed(store_.UndoLastBump(screen.station));
        case ScreenAction::ListBumped:
            return SendRecentlyBumped(screen);
        case ScreenAction::Deliver:
            return Deliver(request->cardIds);
        }
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha:" << kScreenActions.Text(request->action)
                                          << "não gravado:" << error.Message().simplified();
        Send(screen, ErrorMessage(QStringLiteral("Não gravado: banco indisponível")));
    }
}

bool KitchenDisplay::Takes(const Screen &screen, ScreenAction action)
{
    return (screen.kind != Kind::Kitchen) == (action == ScreenAction::Deliver);
}

// A card changed (0: none did): to every screen and board.
void KitchenDisplay::Changed(long long cardId)
{
    if (cardId == 0)
        return;
    Push(store_.Cards({cardId}));
    RefreshBoards();
}

// A card whose allergy alert no cook has seen stays: the screen says why.
void KitchenDisplay::Bump(const Screen &screen, long long cardId)
{
    const long long bumped = store_.Bump(cardId);
    if (bumped == 0) {
        const std::vector<StoredCard> card = store_.Cards({cardId});
        if (!card.empty() && card.front().AwaitsAcknowledgement())
            Send(screen, ErrorMessage(QStringLiteral("Alergia: toque em \"Ciente\" antes de baixar")));
    }
    Changed(bumped);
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
    const QList<long long> delivered = store_.Deliver(cardIds);
    if (delivered.isEmpty())
        return;
    Push(store_.Cards(delivered));
    RefreshBoards();
}

// Each board and expo gets the orders it shows when they differ from what it has.
void KitchenDisplay::RefreshBoards()
{
    if (std::all_of(screens_.begin(), screens_.end(),
                    [](const Screen &screen) { return screen.kind == Kind::Kitchen; }))
        return;
    const QDateTime now = clock_.Now();
    std::vector<Order> orders;
    try {
        orders = GroupOrders(store_.Undelivered(now.addSecs(-kPassBoardHours * 3600)));
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: pedidos não lidos:" << error.Message().simplified();
        return;
    }
    const ReadyEstimates estimates = EstimateReadyTimes(history_ ? history_->Times() : CookingTimes(),
                                                        OpenItemsOf(orders), settings_.cooks, now.toMSecsSinceEpoch());
    for (Screen &screen : screens_) {
        QJsonObject message;
        if (screen.kind == Kind::PassBoard) {
            const PassBoardFilter &filter = screen.filter;
            message = MessageOf(ServerMessage::Ready);
            message.insert(QStringLiteral("garcom"),
                           filter.byWaiter && filter.waiterName ? QJsonValue(*filter.waiterName) : QJsonValue());
            message.insert(QStringLiteral("pedidos"), OrdersJson(ReadyOrders(orders, filter)));
            message.insert(QStringLiteral("preparando"), OrdersJson(CookingOrders(orders, estimates, filter)));
        } else if (screen.kind == Kind::Expo) {
            message = MessageOf(ServerMessage::Expo);
            message.insert(QStringLiteral("pedidos"), OrdersJson(ExpoOrders(orders, estimates)));
            message.insert(QStringLiteral("estacoes"), LoadsJson(StationLoads(orders)));
        }
        if (message.isEmpty() || screen.shown == message)
            continue;
        screen.shown = message;
        message.insert(QStringLiteral("agora"), now.toMSecsSinceEpoch());
        Send(screen, message);
    }
}

QJsonObject KitchenDisplay::CardsMessage(const std::vector<StoredCard> &cards, bool complete) const
{
    QJsonObject message = MessageOf(ServerMessage::Cards);
    message.insert(QStringLiteral("completo"), complete);
    message.insert(QStringLiteral("seq"), store_.LastSeq());
    message.insert(QStringLiteral("agora"), clock_.Now().toMSecsSinceEpoch());
    message.insert(QStringLiteral("amarelo"), settings_.yellowMinutes);
    message.insert(QStringLiteral("vermelho"), settings_.redMinutes);
    message.insert(QStringLiteral("cartoes"), CardsJson(cards));
    return message;
}

void KitchenDisplay::Push(const std::vector<StoredCard> &cards)
{
    if (cards.empty())
        return;
    for (const Screen &screen : screens_) {
        if (screen.kind != Kind::Kitchen)
            continue;
        std::vector<StoredCard> own;
        std::copy_if(cards.begin(), cards.end(), std::back_inserter(own), [&screen](const StoredCard &card) {
            return screen.station == 0 || card.station == screen.station;
        });
        if (!own.empty())
            Send(screen, CardsMessage(own, false));
    }
}

void KitchenDisplay::Send(const Screen &screen, const QJsonObject &message)
{
    screen.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void KitchenDisplay::Drop(QWebSocket *socket)
{
    std::erase_if(screens_, [socket](const Screen &screen) { return screen.socket == socket; });
    socket->deleteLater();
    emit ScreensChanged(int(screens_.size()));
}

} // namespace vantro
