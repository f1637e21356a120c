/*
 * Runs the kitchen display on its own thread. Start builds the HTTP server and the screen
 * registry, routes the pages behind the pairing cookie, and opens the card store. It then starts
 * the timers that refresh boards every minute and, every second, reattach a failed database and
 * queue for paper any cards no screen saw. New cards come in through ShowCommittedCards or
 * AnnounceNewCards and are pushed to kitchen screens filtered by station, while pass boards and
 * expo get whole order lists from RefreshBoards. A database failure sets storeFailing_, which
 * Reattach clears once the store answers again.
 */
#include "display/server/kitchen_display.h"

#include "config/worker_thread.h"
#include "db/database_error.h"
#include "display/server/card_json.h"
#include "display/server/request_head.h"
#include "display/store/display_log.h"
#include "display/store/history_pruner.h"
#include "print/dispatch.h"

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

// The name of the cookie that carries the pairing code.
const QByteArray kCookie = QByteArrayLiteral("vantro_monitor");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

QByteArray Resource(const QString &name)
{
    QFile file(QStringLiteral(":/cozinha/") + name);
    // The file is opened outside the assert, so the open still happens when Q_ASSERT compiles to
    // nothing; in such a build a missing resource yields an empty body.
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return file.readAll();
}

HttpReply NotPaired()
{
    // The pairing page is the body of the 403, so an unpaired browser is shown how to pair.
    return {403, kHtml, Resource(QStringLiteral("parear.html")), {}};
}

// Station N of /cozinha/N, 0 for all; -1 for anything else.
int StationOf(const QString &text)
{
    // Empty text is station 0; anything that is not a number, or a number outside 0..4, is -1. For
    // example, "3" gives 3, "" gives 0, "7" gives -1 and "x" gives -1.
    bool ok = false;
    const int station = text.isEmpty() ? 0 : text.toInt(&ok);
    return (text.isEmpty() || ok) && station >= 0 && station <= 4 ? station : -1;
}

// "12,13": cards as the debug log names them.
QString Ids(const std::vector<StoredCard> &cards)
{
    QStringList ids;
    for (const StoredCard &card : cards)
        ids << QString::number(card.id);
    return ids.join(QLatin1Char(','));
}

} // namespace

// paper_ waits zero seconds when there is no print owner and the configured seconds otherwise. The
// store, the times report and the summaries are all built from the same mainDatabase.
KitchenDisplay::KitchenDisplay(MonitorSettings settings, QString pairingCode, const Connection &mainDatabase,
                               const Clock &clock, DisplaySetup setup, QObject *parent)
    : QObject(parent),
      settings_(settings),
      pairingCode_(std::move(pairingCode)),
      clock_(clock),
      setup_(std::move(setup)),
      store_(mainDatabase, clock),
      timesReport_(mainDatabase, clock),
      paper_(store_, setup_.printOwner, clock,
             std::chrono::seconds(setup_.printOwner.isEmpty() ? 0 : settings.paperAfterSeconds)),
      timesSummaries_(
          new TimesSummaryKeeper(mainDatabase, clock, settings.summaryYears, settings.historyDays, {}, this))
{
    // Registered so that StationsChanged's list can travel through queued connections to other
    // threads.
    qRegisterMetaType<QList<StationWatchState>>();
}

KitchenDisplay::~KitchenDisplay()
{
    delete screens_; // its sockets' last signals must find the rest still here
}

bool KitchenDisplay::Start()
{
    // The order matters. Routes exist before Listen, and the store is opened only once the port is
    // held, so a port failure returns false before any database work or timer starts.
    AssertOwnThread(*this);
    // Made here, on the display's thread: the server and the screens keep
    // objects of their own that a later move to another thread would leave
    // behind.
    http_ = new HttpServer(setup_.server, this);
    screens_ = new Screens(clock_, setup_.screens, this);
    // Every screen message goes to Act in kitchen_actions.cpp.
    connect(screens_, &Screens::MessageReceived, this, &KitchenDisplay::Act);
    connect(screens_, &Screens::Changed, this, [this] {
        emit ScreensChanged(screens_->Count());
        WatchStations();
    });
    connect(screens_, &Screens::Beat, this, &KitchenDisplay::WatchStations);
    const QByteArray script = QByteArrayLiteral("text/javascript; charset=utf-8");
    http_->Route(QStringLiteral("/cozinha"),
                 [this](const HttpRequest &r) { return Page(r, QStringLiteral("cozinha.html"), kHtml); });
    // Only stations 1 to 4 get a /cozinha/N route, so any other N falls to the server's 404.
    // StationPage then narrows these further to the stations served.
    for (int station = 1; station <= 4; ++station)
        http_->Route(QStringLiteral("/cozinha/%1").arg(station),
                     [this](const HttpRequest &r) { return StationPage(r); });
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
        http_->Route(path, [this, resource = resource, type = type](const HttpRequest &r) {
            return Page(r, resource, type);
        });
    http_->Route(QStringLiteral("/parear"), [this](const HttpRequest &r) { return Pair(r); });
    http_->Route(QStringLiteral("/saude"), [this](const HttpRequest &r) { return Health(r); });
    // The times report adds routes of its own, gated by the same cookie check and refused with the
    // same pairing page.
    timesReport_.Serve(
        *http_, [this](const HttpRequest &r) { return Paired(r.cookies); }, NotPaired());
    http_->AcceptWebSockets(QStringLiteral("/ws"));
    connect(http_, &HttpServer::WebSocketOpened, this, &KitchenDisplay::Accept);
    // A 0 from Listen means the port could not be bound.
    if (http_->Listen(QHostAddress::Any, quint16(settings_.port)) == 0) {
        qCCritical(DisplayLog()).noquote()
            << "monitor da cozinha: porta" << settings_.port << "indisponível; as telas da cozinha não abrem";
        return false;
    }
    // A database failure here does not stop the display: screens still connect and Reattach
    // retries every second.
    try {
        store_.Open();
        paper_.Start();
    } catch (const DatabaseError &error) {
        storeFailing_ = true;
        qCCritical(DisplayLog()).noquote() << "monitor da cozinha sem banco:" << error.Message().simplified();
    }
    qCInfo(DisplayLog()).noquote() << "monitor da cozinha na porta" << settings_.port;
    // Called even when Open failed. AnnounceNewCards then catches its own error and sets
    // unannounced_.
    AnnounceNewCards();
    (new HistoryPruner(store_, clock_, settings_.historyDays, {}, this))->Start();
    timesSummaries_->Start();
    // Until its first Loaded, Times() holds no medians, so the boards' estimates start from empty
    // times.
    history_ = new EstimateHistory(store_.Model(), clock_, this);
    connect(history_, &EstimateHistory::Loaded, this, &KitchenDisplay::RefreshBoards);
    history_->Start();
    // Estimates move on with the time too: an item cooking past its median.
    auto *boardsEvery = new QTimer(this);
    connect(boardsEvery, &QTimer::timeout, this, &KitchenDisplay::RefreshBoards);
    boardsEvery->start(60'000);
    paperTimer_ = new QTimer(this);
    // Both slots run on the same tick in the order they were connected, so a store that has just
    // come back serves QueueUnseenCards in that same tick.
    connect(paperTimer_, &QTimer::timeout, this, &KitchenDisplay::Reattach);
    connect(paperTimer_, &QTimer::timeout, this, &KitchenDisplay::QueueUnseenCards);
    paperTimer_->start(1000);
    return true;
}

// Takes cards already committed elsewhere and numbers, expects, pushes and records them without
// reading them back. When none are handed over, or an earlier step failed (unannounced_), the
// database decides instead.
void KitchenDisplay::ShowCommittedCards(std::vector<StoredCard> cards)
{
    AssertOwnThread(*this);
    // With none handed over, or after a failure, the database says which are new.
    if (cards.empty() || unannounced_)
        return AnnounceNewCards();
    qCDebug(DisplayLog()).noquote() << "monitor da cozinha: cartões" << Ids(cards) << "confirmados pelo repasse";
    store_.Number(cards);
    paper_.Expect(cards);
    Push(cards);
    try {
        // Shown is written after the push, so screens already have the cards even if this write
        // fails. The failure then only sends the next call through AnnounceNewCards.
        store_.Shown(cards, clock_.Now());
        RefreshBoards();
    } catch (const DatabaseError &error) {
        unannounced_ = true;   // numbered afresh, from the database, with the next cards
        acknowledged_.Clear(); // a card not numbered took no acknowledgement
        storeFailing_ = true;
        qCWarning(DisplayLog()).noquote()
            << "monitor da cozinha: cartões novos não registrados:" << error.Message().simplified();
    }
}

void KitchenDisplay::AnnounceNewCards()
{
    AssertOwnThread(*this);
    try {
        // The store's announcement yields ids, which are then read as whole cards.
        const std::vector<StoredCard> cards = store_.Cards(store_.AnnounceNewCards());
        paper_.Expect(cards);
        Push(cards);
        // Cleared only after the push has gone out, so a failure above leaves the next
        // ShowCommittedCards going through the database.
        unannounced_ = false;
        RefreshBoards();
    } catch (const DatabaseError &error) {
        unannounced_ = true;
        storeFailing_ = true;
        qCWarning(DisplayLog()).noquote()
            << "monitor da cozinha: cartões novos não lidos:" << error.Message().simplified();
    }
}

void KitchenDisplay::SetPairingCode(const QString &code)
{
    AssertOwnThread(*this);
    pairingCode_ = code;
    // Every open screen is closed, so each must connect again, and Paired then checks it against
    // the new code.
    screens_->CloseAll(QWebSocketProtocol::CloseCode(4403), QStringLiteral("novo código"));
}

void KitchenDisplay::SetHealth(const QJsonObject &health)
{
    AssertOwnThread(*this);
    // A merge: keys given replace those kept, and other kept keys stay.
    for (auto part = health.begin(); part != health.end(); ++part)
        health_.insert(part.key(), part.value());
}

void KitchenDisplay::SetRouting(const Routing &routing)
{
    AssertOwnThread(*this);
    std::vector<int> stations;
    // Collects the stations among 1 to 4 whose destination is the kitchen monitor; the array is
    // indexed by station number.
    for (int station = 1; station <= 4; ++station) {
        if (routing.destinations[std::size_t(station)].kind == DestinationKind::KitchenMonitor)
            stations.push_back(station);
    }
    for (const int station : stations) {
        // Only stations not yet watched are logged, since this runs before SetStations. Each log
        // says whether the station has a paper backup that sends kitchen tickets.
        if (watch_.Watches(station))
            continue;
        const std::optional<Destination> &backup = routing.backups[std::size_t(station)];
        qCInfo(DisplayLog()).noquote() << "monitor da cozinha:" << StationName(station) << "nas telas"
                                       << (backup && Sends(*backup, Sender::Kitchen) ? "(reserva em papel)"
                                                                                     : "(sem impressora reserva)");
    }
    // From here on Serves accepts only the routed stations, instead of any of 1 to 4.
    routed_ = true;
    routing_ = routing;
    watch_.SetStations(stations, clock_.Now());
    paper_.SetRouting(routing);
    // Before Start there are no screens; Start's screen signals run WatchStations later.
    if (screens_)
        WatchStations();
}

void KitchenDisplay::QueueUnseenCards()
{
    AssertOwnThread(*this);
    try {
        // The signal goes out only when at least one job was queued on this tick.
        if (paper_.QueueOverdue() > 0)
            emit PrintJobsQueued();
        paperFailing_ = false;
    } catch (const DatabaseError &error) {
        storeFailing_ = true;
        // std::exchange logs only the first failure of a run; a success resets paperFailing_, so
        // the next run is logged again.
        if (!std::exchange(paperFailing_, true))
            qCWarning(DisplayLog()).noquote() << "monitor da cozinha: cartões sem tela não postos na fila de impressão:"
                                              << error.Message().simplified();
    }
}

void KitchenDisplay::Reattach()
{
    AssertOwnThread(*this);
    // While healthy, each tick returns here without touching the database.
    if (!storeFailing_)
        return;
    try {
        // Any return without an exception means the store is reachable again; only a true result
        // is logged, and cards missed meanwhile are announced.
        if (store_.Reattach())
            qCInfo(DisplayLog()).noquote() << "monitor da cozinha: conectado de novo ao banco";
    } catch (const DatabaseError &) {
        return; // still out of reach; the failure was said where it happened
    }
    storeFailing_ = false;
    AnnounceNewCards();
}

bool KitchenDisplay::Paired(const QByteArray &cookies) const
{
    // The cookie value is compared byte for byte with the code in Latin-1.
    return !pairingCode_.isEmpty() && CookieValue(cookies, kCookie) == pairingCode_.toLatin1();
}

bool KitchenDisplay::Serves(int station) const
{
    // Station 0 is always served. Before SetRouting any of 1 to 4 is served; after it, only the
    // watched stations are.
    return station == 0 || (routed_ ? watch_.Watches(station) : station >= 1 && station <= 4);
}

HttpReply KitchenDisplay::Page(const HttpRequest &request, const QString &resource, const QByteArray &type)
{
    if (!Paired(request.cookies))
        return NotPaired();
    return {200, type, Resource(resource), {{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}}};
}

// /cozinha/N of a station the display serves; any other is not found.
HttpReply KitchenDisplay::StationPage(const HttpRequest &request)
{
    if (!Paired(request.cookies))
        return NotPaired();
    // Splitting "/cozinha/3" on '/' gives "", "cozinha", "3", so section 2 is "3". StationOf's -1
    // for anything else is then not served.
    if (!Serves(StationOf(request.path.section(QLatin1Char('/'), 2))))
        return {404,
                kHtml,
                QByteArrayLiteral("<!DOCTYPE html><title>Cozinha</title><p>Esta cozinha não usa as telas."),
                {}};
    return Page(request, QStringLiteral("cozinha.html"), kHtml);
}

HttpReply KitchenDisplay::Pair(const HttpRequest &request)
{
    const QString code = request.query.queryItemValue(QStringLiteral("codigo"));
    // A refused attempt is logged without the code that was tried.
    if (pairingCode_.isEmpty() || code != pairingCode_) {
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: pareamento recusado";
        return NotPaired();
    }
    // A redirect to /cozinha that sets the cookie to the code; the body is empty even though a
    // type is given.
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
    // Invalid times become JSON null.
    const auto time = [](const QDateTime &at) {
        return at.isValid() ? QJsonValue(at.toString(Qt::ISODate)) : QJsonValue();
    };
    QJsonArray stations;
    for (const StationWatchState &state : watch_.States())
        stations.append(QJsonObject{{QStringLiteral("estacao"), state.station},
                                    {QStringLiteral("telas"), state.watching},
                                    {QStringLiteral("escondidas"), state.hidden},
                                    {QStringLiteral("ultimoSinal"), time(state.lastHeartbeat)},
                                    {QStringLiteral("semTelaDesde"), time(state.unwatchedSince)},
                                    {QStringLiteral("resumo"), StationSummary(state)}});
    // Starts from what SetHealth merged, then overwrites telas, estacoes and seq with live values.
    QJsonObject health = health_;
    health.insert(QStringLiteral("telas"), screens_->Count());
    health.insert(QStringLiteral("estacoes"), stations);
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
    // A refused socket is closed and deleted here, since the receiver of WebSocketOpened owns it.
    if (!Paired(socket->request().rawHeader("Cookie")) || !Serves(station) || !ownPage) {
        socket->close(QWebSocketProtocol::CloseCode(4403), QStringLiteral("não pareado"));
        socket->deleteLater();
        return;
    }
    const QString panel = query.queryItemValue(QStringLiteral("painel"));
    // painel chooses the kind; any other value, or none, makes a kitchen screen.
    const ScreenKind kind = panel == QStringLiteral("pronto") ? ScreenKind::PassBoard
                            : panel == QStringLiteral("expo") ? ScreenKind::Expo
                                                              : ScreenKind::Kitchen;
    Screen &screen = screens_->Add(socket, station, kind);
    // toLongLong gives 0 for absent or unreadable text, which below means a full list.
    const long long since = query.queryItemValue(QStringLiteral("desde")).toLongLong();
    try {
        if (kind != ScreenKind::Kitchen) {
            const QString waiter = query.queryItemValue(QStringLiteral("garcom"));
            // Only a pass board takes the waiter filter, and only when a waiter is named.
            if (kind == ScreenKind::PassBoard && !waiter.isEmpty())
                screen.filter = {true, store_.WaiterName(waiter)};
            RefreshBoards();
            return;
        }
        // The full list is sent when since is 0 or less, or when it is beyond the store's last
        // seq. Otherwise only the changes since that seq are sent; for example, since 40 with
        // LastSeq 52 asks ChangedSince for seq 40.
        const bool complete = since <= 0 || since > store_.LastSeq();
        Send(screen,
             CardsMessage(complete ? store_.OpenCards(station) : store_.ChangedSince(since, station), complete));
    } catch (const DatabaseError &error) {
        storeFailing_ = true;
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: cartões não lidos:" << error.Message().simplified();
        socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, QStringLiteral("banco indisponível"));
    }
}

void KitchenDisplay::WatchStations()
{
    // Logs each state that Update returns: info when the station is watched again, a warning when
    // it is not.
    for (const StationWatchState &state : watch_.Update(screens_->Presence(), clock_.Now())) {
        if (state.Watched())
            qCInfo(DisplayLog()).noquote() << "monitor da cozinha: de novo com tela:" << StationSummary(state);
        else
            qCWarning(DisplayLog()).noquote() << "monitor da cozinha:" << StationSummary(state);
    }
    // Copied into a QList, the type registered in the constructor for this signal.
    emit StationsChanged(QList<StationWatchState>(watch_.States().begin(), watch_.States().end()));
}

// Each board and expo gets the orders it shows when they differ from what it has.
void KitchenDisplay::RefreshBoards()
{
    // With no board or expo connected, nothing is read from the database.
    if (!screens_->AnyBoard())
        return;
    const QDateTime now = clock_.Now();
    std::vector<Order> orders;
    try {
        // Only orders from the last kServiceHours hours are read; multiplying by 3600 turns hours
        // into the seconds that addSecs takes.
        orders = GroupOrders(store_.Undelivered(now.addSecs(-kServiceHours * 3600)));
    } catch (const DatabaseError &error) {
        storeFailing_ = true;
        qCWarning(DisplayLog()).noquote() << "monitor da cozinha: pedidos não lidos:" << error.Message().simplified();
        return;
    }
    // Before Start has made history_, the estimates use empty times.
    const ReadyEstimates estimates = EstimateReadyTimes(history_ ? history_->Times() : CookingTimes(),
                                                        OpenItemsOf(orders), settings_.cooks, now.toMSecsSinceEpoch());
    for (Screen &screen : screens_->All()) {
        QJsonObject message;
        if (screen.kind == ScreenKind::PassBoard) {
            const PassBoardFilter &filter = screen.filter;
            message = MessageOf(ServerMessage::Ready);
            message.insert(QStringLiteral("garcom"),
                           filter.byWaiter && filter.waiterName ? QJsonValue(*filter.waiterName) : QJsonValue());
            message.insert(QStringLiteral("pedidos"), OrdersJson(ReadyOrders(orders, filter)));
            message.insert(QStringLiteral("preparando"), OrdersJson(CookingOrders(orders, estimates, filter)));
        } else if (screen.kind == ScreenKind::Expo) {
            message = MessageOf(ServerMessage::Expo);
            message.insert(QStringLiteral("pedidos"), OrdersJson(ExpoOrders(orders, estimates)));
            message.insert(QStringLiteral("estacoes"), LoadsJson(StationLoads(orders)));
        }
        // The comparison happens before agora is added, so the clock alone never makes a message
        // differ. Kitchen screens build no message and are skipped.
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
    // Every cards message carries the last seq and the clock, so a page can reconnect with desde
    // and time its colours.
    message.insert(QStringLiteral("cartoes"), CardsJson(cards));
    return message;
}

void KitchenDisplay::Push(const std::vector<StoredCard> &cards)
{
    if (cards.empty())
        return;
    int sent = 0;
    for (const Screen &screen : screens_->All()) {
        if (screen.kind != ScreenKind::Kitchen)
            continue;
        std::vector<StoredCard> own;
        std::copy_if(cards.begin(), cards.end(), std::back_inserter(own), [&screen](const StoredCard &card) {
            // A screen on station 0 gets every card.
            return screen.station == 0 || card.station == screen.station;
        });
        if (!own.empty()) {
            // Pushed as a partial list (completo false), so the page merges these cards into those
            // it holds.
            Send(screen, CardsMessage(own, false));
            ++sent;
        }
    }
    qCDebug(DisplayLog()).noquote() << "monitor da cozinha: cartões" << Ids(cards) << "enviados a" << sent << "telas";
}

// Written out now: the socket would wait for the event loop, and a push is
// followed by the database's writes and reads.
void KitchenDisplay::Send(const Screen &screen, const QJsonObject &message)
{
    screen.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    screen.socket->flush();
}

} // namespace vantro
