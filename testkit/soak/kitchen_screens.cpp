/*
 * Kitchen screens run in one thread with its own event loop. Start creates the thread, and the
 * thread builds a Kitchen that runs until Stop quits the loop; ending the loop destroys the
 * Kitchen with its sockets and timers. The Kitchen opens one client per screen, reopens dropped
 * ones every second, acknowledges and cooks new cards, and asks for the reports on a timer. All it
 * learns goes into the owner's vectors under the owner's mutex, and the getters copy these out
 * from other threads.
 */
#include "testkit/soak/kitchen_screens.h"

#include "testkit/screen_client.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <unordered_set>

namespace vantro::soak {

namespace {

// Note keeps only the first ten faults, so a long outage cannot grow the lists without end.
constexpr int kKeptFaults = 10;
constexpr int kReportTries = 3; // the program may be restarting
// Acknowledgements go out at most 200 ids to a message: 450 new cards are sent as 200, 200 and 50.
constexpr int kIdsPerMessage = 200;
constexpr auto kRetryAfter = std::chrono::seconds(1);

void Note(QStringList &faults, const QString &fault)
{
    if (faults.size() < kKeptFaults)
        faults << fault;
}

// "#07-00123" at the start of an item's note (dinner_service.h).
QString MarkOf(const QJsonValue &item)
{
    // Static, so it is compiled once; a failed match captures an empty string, which the caller
    // uses to skip items without a mark.
    static const QRegularExpression mark(QStringLiteral("^#\\d\\d-\\d{5}"));
    return mark.match(item[QStringLiteral("nota")].toString()).captured();
}

} // namespace

class KitchenScreens::Kitchen {
public:
    explicit Kitchen(KitchenScreens &owner) : owner_(owner), plan_(owner.plan_), screens_(size_t(plan_.screens))
    {
        for (int n = 0; n < plan_.screens; ++n)
            Open(n);
        // Each second, a screen whose socket has dropped gets a new client; the assignment in Open
        // destroys the old one.
        QObject::connect(&reopen_, &QTimer::timeout, &context_, [this] {
            for (int n = 0; n < plan_.screens; ++n)
                if (screens_[n].client->socket.state() == QAbstractSocket::UnconnectedState)
                    Open(n);
        });
        reopen_.start(kRetryAfter);
        QObject::connect(&report_, &QTimer::timeout, &context_, [this] { AskReports(); });
        report_.start(plan_.reportEvery);
    }

private:
    struct Screen {
        std::unique_ptr<test::Client> client;
        std::unordered_set<long long> seen;
    };

    void Open(int n)
    {
        Screen &screen = screens_[n];
        screen.client = std::make_unique<test::Client>(plan_.port, QStringLiteral("estacao=%1").arg(plan_.station),
                                                       QStringLiteral("vantro_monitor=") + plan_.pairingCode);
        screen.client->onMessage = [this, n](const QJsonObject &message) { Received(n, message); };
    }

    void Send(int n, const QJsonObject &message)
    {
        screens_[n].client->socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // New cards: drawn, so acknowledged; this screen's share put on to cook.
    void Received(int n, const QJsonObject &message)
    {
        // One timestamp for the whole message, so every sighting in it shares the same arrival
        // time.
        const Clock::time_point at = Clock::now();
        const QString type = message[QStringLiteral("tipo")].toString();
        if (type == QStringLiteral("erro")) {
            const std::lock_guard lock(owner_.mutex_);
            Note(owner_.errors_, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        }
        if (type != QStringLiteral("cartoes"))
            return;
        std::vector<Sighting> sightings;
        QJsonArray drawn;
        for (const QJsonValue &card : message[QStringLiteral("cartoes")].toArray()) {
            const long long id = card[QStringLiteral("id")].toInteger();
            // A card is skipped when it is already "baixado" or this screen has seen its id
            // before, so each screen gives a card one sighting set and one acknowledgement.
            if (card[QStringLiteral("estado")].toString() == QStringLiteral("baixado")
                || !screens_[n].seen.insert(id).second)
                continue;
            drawn.append(id);
            for (const QJsonValue &item : card[QStringLiteral("itens")].toArray())
                if (const QString mark = MarkOf(item); !mark.isEmpty())
                    sightings.push_back({mark, n, at});
            // Only the screen equal to the id modulo the screen count cooks a card: with 8
            // screens, card 42 goes to screen 2 alone.
            if (id % plan_.screens == n)
                Cook(n, id,
                     !card[QStringLiteral("alergias")].toString().isEmpty() && card[QStringLiteral("ciente")].isNull());
        }
        for (qsizetype first = 0; first < drawn.size(); first += kIdsPerMessage) {
            QJsonArray some;
            for (qsizetype i = first; i < std::min(drawn.size(), first + kIdsPerMessage); ++i)
                some.append(drawn[i]);
            Send(n, {{QStringLiteral("acao"), QStringLiteral("visto")}, {QStringLiteral("cartoes"), some}});
        }
        const std::lock_guard lock(owner_.mutex_);
        owner_.sightings_.insert(owner_.sightings_.end(), sightings.begin(), sightings.end());
    }

    void Cook(int n, long long id, bool allergy)
    {
        // bounded draws from the minimum up to, but not including, the maximum: 1000 to 5999 ms
        // with the plan's defaults.
        const auto cook = QRandomGenerator::global()->bounded(int(plan_.cookMin.count()), int(plan_.cookMax.count()));
        QTimer::singleShot(cook, &context_, [this, n, id, allergy] { Bump(n, id, allergy); });
    }

    void Bump(int n, long long id, bool allergy)
    {
        // A bump for a screen that is not connected is tried again each second; each try reads the
        // screen's current client, which may have been replaced by then. The counter moves only
        // once the messages are sent.
        if (screens_[n].client->socket.state() != QAbstractSocket::ConnectedState) {
            QTimer::singleShot(kRetryAfter, &context_, [this, n, id, allergy] { Bump(n, id, allergy); });
            return;
        }
        if (allergy)
            Send(n, {{QStringLiteral("acao"), QStringLiteral("ciente")}, {QStringLiteral("id"), id}});
        Send(n, {{QStringLiteral("acao"), QStringLiteral("baixar")}, {QStringLiteral("id"), id}});
        const std::lock_guard lock(owner_.mutex_);
        ++owner_.bumped_;
    }

    void AskReports()
    {
        if (owner_.reportsPaused_)
            return;
        const QDate today = QDate::currentDate();
        Ask(QStringLiteral("/tempos?dias=30"), kReportTries);
        Ask(QStringLiteral("/tempos.csv?de=%1&ate=%2")
                .arg(today.addDays(-29).toString(Qt::ISODate), today.toString(Qt::ISODate)),
            kReportTries);
    }

    void Ask(const QString &path, int triesLeft)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(plan_.port).arg(path)));
        request.setRawHeader("Cookie", "vantro_monitor=" + plan_.pairingCode.toLatin1());
        request.setRawHeader("Connection", "close");
        QElapsedTimer took;
        took.start();
        QNetworkReply *reply = network_.get(request);
        // `took` is copied into the lambda after it was started, so nsecsElapsed measures from the
        // request up to the finished signal.
        QObject::connect(reply, &QNetworkReply::finished, &context_, [this, reply, path, triesLeft, took] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A failed answer with tries left is asked again a second later and not counted. Only
            // the last try counts, so a request that succeeds on its second try counts as one
            // asked and one answered.
            if (status != 200 && triesLeft > 1) {
                QTimer::singleShot(kRetryAfter, &context_, [this, path, triesLeft] { Ask(path, triesLeft - 1); });
                return;
            }
            const std::lock_guard lock(owner_.mutex_);
            ReportAnswers &reports = owner_.reports_;
            ++reports.asked;
            if (status == 200) {
                ++reports.answered;
                reports.slowestMs = std::max(reports.slowestMs, took.nsecsElapsed() / 1e6);
            } else {
                Note(reports.failures, QStringLiteral("%1: %2 after %3 tries (%4)")
                                           .arg(path)
                                           .arg(status)
                                           .arg(kReportTries)
                                           .arg(reply->errorString()));
            }
        });
    }

    KitchenScreens &owner_;
    const ScreenPlan &plan_;
    std::vector<Screen> screens_;
    QNetworkAccessManager network_;
    QTimer reopen_;
    QTimer report_;
    QObject context_; // first to go: no timer of the screens fires after
};

KitchenScreens::KitchenScreens(ScreenPlan plan) : plan_(std::move(plan)) {}

KitchenScreens::~KitchenScreens()
{
    Stop();
}

void KitchenScreens::Start()
{
    // The Kitchen is built inside the new thread, so its sockets, timers and network manager
    // belong to that thread; it is destroyed when exec returns.
    thread_.reset(QThread::create([this] {
        Kitchen kitchen(*this);
        QEventLoop loop;
        loop.exec();
    }));
    thread_->start();
}

void KitchenScreens::Stop()
{
    // Stop without Start, or a second Stop, does nothing; the destructor relies on this.
    if (!thread_)
        return;
    // quit exits every event loop of the thread, the local one included, so the Kitchen is gone
    // before wait returns.
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

std::vector<Sighting> KitchenScreens::Sightings() const
{
    // Each getter returns a copy made under the mutex, so the caller can keep using it while the
    // screens go on writing.
    const std::lock_guard lock(mutex_);
    return sightings_;
}

ReportAnswers KitchenScreens::Reports() const
{
    const std::lock_guard lock(mutex_);
    return reports_;
}

int KitchenScreens::Bumped() const
{
    const std::lock_guard lock(mutex_);
    return bumped_;
}

QStringList KitchenScreens::Errors() const
{
    const std::lock_guard lock(mutex_);
    return errors_;
}

} // namespace vantro::soak
