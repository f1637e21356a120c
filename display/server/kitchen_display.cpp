#include "display/server/kitchen_display.h"

#include "db/database_error.h"
#include "display/model/expo_board.h"
#include "display/store/display_log.h"
#include "display/store/history_pruner.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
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

bool ForScreen(const QJsonValue &card, int station)
{
    return station == 0 || card.toObject().value(QStringLiteral("estacao")).toInt() == station;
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

HttpReply KitchenDisplay::Health(const HttpRequest &request)
{
    if (!Paired(request.cookies) && request.query.queryItemValue(QStringLiteral("codigo")) != pairingCode_)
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
        const QJsonArray cards = complete ? store_.OpenCards(station) : store_.ChangedSince(since, station);
        Send(screens_.back(), CardsMessage(cards, complete));
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: cartões não lidos:" << error.Message().simplified();
        socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, QStringLiteral("banco indisponível"));
    }
}

void KitchenDisplay::Act(Screen &screen, const QByteArray &message)
{
    const QJsonObject action = QJsonDocument::fromJson(message).object();
    const QString what = action.value(QStringLiteral("acao")).toString();
    const long long id = action.value(QStringLiteral("id")).toInteger();
    try {
        if (screen.kind != Kind::Kitchen)
            return ActOnBoard(action);
        long long changed = 0;
        if (what == QStringLiteral("pronto"))
            changed = store_.ToggleItemDone(id);
        else if (what == QStringLiteral("avancar"))
            changed = store_.StepItem(id, KitchenCardStore::ItemStep::Forward);
        else if (what == QStringLiteral("voltar"))
            changed = store_.StepItem(id, KitchenCardStore::ItemStep::Back);
        else if (what == QStringLiteral("iniciar"))
            changed = store_.StartItems(id);
        else if (what == QStringLiteral("ciente"))
            changed = store_.Acknowledge(id);
        else if (what == QStringLiteral("urgente"))
            changed = store_.ToggleRush(id);
        else if (what == QStringLiteral("baixar")) {
            changed = store_.Bump(id);
            if (changed == 0 && store_.AwaitsAcknowledgement(id))
                SendError(screen, QStringLiteral("Alergia: toque em \"Ciente\" antes de baixar"));
        } else if (what == QStringLiteral("recuperar"))
            changed = store_.Recall(id);
        else if (what == QStringLiteral("desfazer"))
            changed = store_.UndoLastBump(screen.station);
        else if (what == QStringLiteral("baixados"))
            Send(screen, QJsonObject{{QStringLiteral("tipo"), QStringLiteral("baixados")},
                                     {QStringLiteral("cartoes"), store_.RecentlyBumped(screen.station)}});
        if (changed != 0) {
            Push(store_.Cards({changed}));
            RefreshBoards();
        }
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote()
            << "monitor da cozinha:" << what << "não gravado:" << error.Message().simplified();
        SendError(screen, QStringLiteral("Não gravado: banco indisponível"));
    }
}

// An order delivered at the pass: every card of it, as the board showed it.
void KitchenDisplay::ActOnBoard(const QJsonObject &action)
{
    if (action.value(QStringLiteral("acao")).toString() != QStringLiteral("entregar"))
        return;
    QList<long long> ids;
    for (const QJsonValue &id : action.value(QStringLiteral("cartoes")).toArray())
        ids << id.toInteger();
    const QList<long long> delivered = store_.Deliver(ids);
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
    const qint64 at = now.toMSecsSinceEpoch();
    std::vector<Order> orders;
    try {
        orders = GroupOrders(store_.Undelivered(now.addSecs(-kPassBoardHours * 3600)));
    } catch (const DatabaseError &error) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: pedidos não lidos:" << error.Message().simplified();
        return;
    }
    const ReadyEstimates estimates = EstimateReadyTimes(history_ ? history_->Times() : CookingTimes(),
                                                        OpenItemsOf(orders), settings_.cooks, at);
    for (Screen &screen : screens_) {
        QJsonObject message;
        if (screen.kind == Kind::PassBoard) {
            const PassBoardFilter &filter = screen.filter;
            message = {{QStringLiteral("tipo"), QStringLiteral("prontos")},
                       {QStringLiteral("garcom"),
                        filter.byWaiter && filter.waiterName ? QJsonValue(*filter.waiterName) : QJsonValue()},
                       {QStringLiteral("pedidos"), ReadyOrders(orders, filter)},
                       {QStringLiteral("preparando"), CookingOrders(orders, estimates, filter)}};
        } else if (screen.kind == Kind::Expo) {
            message = {{QStringLiteral("tipo"), QStringLiteral("expo")},
                       {QStringLiteral("pedidos"), ExpoOrders(orders, estimates)},
                       {QStringLiteral("estacoes"), StationLoads(orders)}};
        }
        if (message.isEmpty() || screen.shown == message)
            continue;
        screen.shown = message;
        message.insert(QStringLiteral("agora"), at);
        Send(screen, message);
    }
}

QJsonObject KitchenDisplay::CardsMessage(const QJsonArray &cards, bool complete) const
{
    return {{QStringLiteral("tipo"), QStringLiteral("cartoes")},
            {QStringLiteral("completo"), complete},
            {QStringLiteral("seq"), store_.LastSeq()},
            {QStringLiteral("agora"), clock_.Now().toMSecsSinceEpoch()},
            {QStringLiteral("amarelo"), settings_.yellowMinutes},
            {QStringLiteral("vermelho"), settings_.redMinutes},
            {QStringLiteral("cartoes"), cards}};
}

void KitchenDisplay::Push(const QJsonArray &cards)
{
    if (cards.isEmpty())
        return;
    for (const Screen &screen : screens_) {
        if (screen.kind != Kind::Kitchen)
            continue;
        QJsonArray own;
        for (const QJsonValue &card : cards) {
            if (ForScreen(card, screen.station))
                own.append(card);
        }
        if (!own.isEmpty())
            Send(screen, CardsMessage(own, false));
    }
}

void KitchenDisplay::Send(const Screen &screen, const QJsonObject &message)
{
    screen.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void KitchenDisplay::SendError(const Screen &screen, const QString &text)
{
    Send(screen, {{QStringLiteral("tipo"), QStringLiteral("erro")}, {QStringLiteral("texto"), text}});
}

void KitchenDisplay::Drop(QWebSocket *socket)
{
    std::erase_if(screens_, [socket](const Screen &screen) { return screen.socket == socket; });
    socket->deleteLater();
    emit ScreensChanged(int(screens_.size()));
}

} // namespace vantro
