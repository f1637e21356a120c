// The relay as a phone and the window feel it, two configurations side by
// side in one run:
//
//   latency N  phone commit -> ticket written to a port path, N samples per
//              configuration at random moments: the relay woken by the
//              new-order event (poll timer 5 s as safety net) against the
//              timer alone (the same relay on a database without the trigger).
//   event N    the event-woken relay alone, one "sample MS" line per sample,
//              for runs of two builds in turns (scripts/bench-wakeup.sh).
//   stall      the longest stall of the window's event loop while a cycle
//              relays 1,000 items, while the server is frozen for 10 s
//              (SIGSTOP of a private server) and while the server's address
//              does not answer: the cycle on the window's thread (as before)
//              against the relay's own thread. Likewise a waiter permission
//              or promotion choice clicked while the server is frozen for
//              10 s: written on the window's thread against the relay's.
//
// Run through scripts/bench-wakeup.sh.
#include "config/regional.h"
#include "db/wakeup_trigger.h"
#include "relay/phone_settings.h"
#include "relay/relay_thread.h"
#include "testkit/relay_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vantro;
using namespace vantro::test;
using std::chrono::milliseconds;

namespace {

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Reads tickets from a named pipe and notes when each one arrived (a ticket
// is written in one piece). Waiting for a ticket blocks: a spinning waiter
// would take a core from the relay and the server it measures.
class TicketReader {
public:
    explicit TicketReader(const QString &path)
    {
        mkfifo(path.toLocal8Bit().constData(), 0600);
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR); // keeps the pipe open between tickets
        thread_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(fd_, buffer, sizeof buffer);
                if (got <= 0 || stop_)
                    return;
                if (std::string_view(buffer, size_t(got)).find("PEDIDO") != std::string_view::npos) {
                    const qint64 now = clock_.nsecsElapsed();
                    std::lock_guard lock(mutex_);
                    arrived_ = now;
                    ticketCame_.notify_all();
                }
            }
        });
        clock_.start();
    }
    ~TicketReader()
    {
        stop_ = true;
        (void)::write(fd_, "x", 1);
        thread_.join();
        ::close(fd_);
    }
    qint64 Now() const { return clock_.nsecsElapsed(); }
    qint64 Arrived()
    {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // The arrival of the next ticket after the one that arrived at `before`.
    qint64 WaitPast(qint64 before)
    {
        std::unique_lock lock(mutex_);
        ticketCame_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ != before; });
        return arrived_;
    }

private:
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::condition_variable ticketCame_;
    qint64 arrived_ = 0;
    QElapsedTimer clock_;
};

struct Relay {
    explicit Relay(bool wakeupEvent)
    {
        fixture.settings.destinations[1] = QStringLiteral("Informar Porta");
        fixture.settings.portPaths[1] = fixture.root.Root() + QStringLiteral("/kitchen");
        fixture.OpenTable(QStringLiteral("1"));
        fixture.Waiter(1, QStringLiteral("GARCOM"));
        if (!wakeupEvent)
            fixture.Handheld(QStringLiteral("drop trigger ") + QString::fromLatin1(kWakeupEvent));
        reader = std::make_unique<TicketReader>(fixture.settings.portPaths[1]);
        thread = std::make_unique<RelayThread>(
            std::make_unique<RelayWorker>(RelaySetup{fixture.root,
                                                     fixture.printers,
                                                     fixture.viewer,
                                                     fixture.clock,
                                                     {},
                                                     {milliseconds(0), milliseconds(5000)}},
                                          fixture.datasets.Logon, fixture.datasets.LogonP));
        thread->HandRouting(MakeRouting(fixture.settings));
        QSignalSpy first(&thread->Worker(), &RelayWorker::Reported);
        thread->Start();
        first.wait(30000);
    }
    // A phone commits an item; returns the moment on the reader's clock.
    qint64 Commit(int id)
    {
        fixture.Item({id, "000001", 1, 1, QStringLiteral("Item %1").arg(id)});
        return reader->Now();
    }

    RelayFixture fixture;
    std::unique_ptr<TicketReader> reader;
    std::unique_ptr<RelayThread> thread;
};

// Both configurations get each item at the same random moment of the poll
// interval (the timer's first, so its commit does not run beside the event's
// cycle); the sample ends when both tickets are out.
void Latency(int samples)
{
    Relay event(true), timer(false);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 4999);
    std::vector<double> eventMs, timerMs;
    for (int n = 1; n <= samples; ++n) {
        QThread::msleep(pause(random));
        const qint64 eventBefore = event.reader->Arrived(), timerBefore = timer.reader->Arrived();
        const qint64 timerCommitted = timer.Commit(n);
        const qint64 eventCommitted = event.Commit(n);
        eventMs.push_back(double(event.reader->WaitPast(eventBefore) - eventCommitted) / 1e6);
        timerMs.push_back(double(timer.reader->WaitPast(timerBefore) - timerCommitted) / 1e6);
    }
    for (const auto &[name, values] : {std::pair{"event+timer", eventMs}, std::pair{"timer only", timerMs}}) {
        std::printf("latency %-12s samples %3zu  p50 %8.1f ms  p95 %8.1f ms  max %8.1f ms\n", name, values.size(),
                    Percentile(values, 0.5), Percentile(values, 0.95), *std::max_element(values.begin(), values.end()));
    }
    std::printf("latency ratio timer/event  p50 %.0fx  p95 %.0fx\n",
                Percentile(timerMs, 0.5) / Percentile(eventMs, 0.5),
                Percentile(timerMs, 0.95) / Percentile(eventMs, 0.95));
}

// The event-woken relay alone, each item 200 to 700 ms after the previous
// ticket: the cycle that printed it has ended by then.
void EventSamples(int samples)
{
    Relay event(true);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(200, 700);
    for (int n = 1; n <= samples; ++n) {
        QThread::msleep(pause(random));
        const qint64 before = event.reader->Arrived();
        const qint64 committed = event.Commit(n);
        std::printf("sample %.3f\n", double(event.reader->WaitPast(before) - committed) / 1e6);
    }
}

// The longest gap between two turns of this thread's event loop while run()
// goes on; run() gets a callback that tells whether the scenario is over.
template <typename Scenario>
double LongestStall(Scenario scenario)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest) {
            longest = now - last;
            if (qEnvironmentVariableIsSet("WAKEUP_BENCH_TRACE"))
                std::fprintf(stderr, "stall of %.1f ms ending at %s\n", double(longest) / 1e6,
                             qPrintable(QTime::currentTime().toString(QStringLiteral("h:mm:ss.zzz"))));
        }
        last = now;
    });
    tick.start();
    // A window's loop sleeps between events; so does this one.
    QEventLoop loop;
    scenario([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();
    return double(std::max(longest, clock.nsecsElapsed() - last)) / 1e6;
}

// A fixture whose next cycle relays 1,000 items, five per open table.
void AddThousandItems(RelayFixture &fixture)
{
    fixture.settings.destinations.fill(QStringLiteral("Nao Imprimir"));
    fixture.Waiter(1, QStringLiteral("GARCOM"));
    for (int table = 1; table <= 200; ++table)
        fixture.OpenTable(QString::number(table));
    for (int id = 1; id <= 1000; ++id)
        fixture.Item({id, QStringLiteral("%1").arg((id + 4) / 5, 6, 10, QLatin1Char('0')), 1, 1,
                      QStringLiteral("Item %1").arg(id)});
}

// The cycle on the calling (window's) thread, as the poll timer ran it before.
double OnWindowThread(RelayFixture &fixture, const std::function<void()> &during = {})
{
    return LongestStall([&](const std::function<void()> &over) {
        QTimer::singleShot(10, [&fixture, over, during] {
            if (during)
                during();
            fixture.cycle.Run();
            over();
        });
    });
}

std::unique_ptr<RelayThread> MakeRelayThread(RelayFixture &fixture)
{
    auto thread = std::make_unique<RelayThread>(
        std::make_unique<RelayWorker>(RelaySetup{fixture.root,
                                                 fixture.printers,
                                                 fixture.viewer,
                                                 fixture.clock,
                                                 {},
                                                 {milliseconds(0), std::chrono::hours(1)}},
                                      fixture.datasets.Logon, fixture.datasets.LogonP));
    thread->HandRouting(MakeRouting(fixture.settings));
    return thread;
}

// The same cycle on the relay's own thread.
double OnRelayThread(RelayFixture &fixture, const std::function<void()> &during = {})
{
    const std::unique_ptr<RelayThread> thread = MakeRelayThread(fixture);
    return LongestStall([&](const std::function<void()> &over) {
        QObject::connect(
            &thread->Worker(), &RelayWorker::Reported, &thread->Worker(), [over] { over(); }, Qt::DirectConnection);
        if (during)
            during();
        thread->Start();
    });
}

// The promotion switched on while `during` freezes the server: written on
// the calling (window's) thread, as the settings panel did before.
double ChoiceOnWindowThread(RelayFixture &fixture, const std::function<void()> &during)
{
    return LongestStall([&](const std::function<void()> &over) {
        QTimer::singleShot(10, [&fixture, over, during] {
            during();
            StorePhoneSetting(fixture.datasets.LogonP, PhoneSetting::Promotion, true);
            over();
        });
    });
}

// The same choice handed to a running relay, the window waiting for its outcome.
double ChoiceOnRelayThread(RelayFixture &fixture, const std::function<void()> &during)
{
    const std::unique_ptr<RelayThread> thread = MakeRelayThread(fixture);
    QSignalSpy firstCycle(&thread->Worker(), &RelayWorker::Reported);
    thread->Start();
    firstCycle.wait(30000);
    return LongestStall([&](const std::function<void()> &over) {
        QObject::connect(
            &thread->Worker(), &RelayWorker::PhoneSettingWritten, &thread->Worker(), [over] { over(); },
            Qt::DirectConnection);
        QTimer::singleShot(10, [&thread, during] {
            during();
            thread->Invoke([](RelayWorker &relay) { relay.WritePhoneSetting(PhoneSetting::Promotion, true); });
        });
    });
}

// A port on the loopback address that takes connections and never answers.
class SilentServer {
public:
    SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(socket_, 16);
        ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    QString Address() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }

private:
    int socket_;
    int port_ = 0;
};

void Stall()
{
    auto report = [](const char *scenario, double window, double relay) {
        std::printf("stall %-26s window thread %8.1f ms  relay thread %8.1f ms\n", scenario, window, relay);
    };
    {
        RelayFixture before, after;
        AddThousandItems(before);
        AddThousandItems(after);
        report("1,000-item cycle", OnWindowThread(before), OnRelayThread(after));
    }
    {
        // The databases' server, frozen for 10 s while the cycle runs.
        // Thawed from a thread of its own: the window's may be the one held.
        std::thread thawer;
        auto frozenFor10s = [&thawer] {
            TestDatabases::Server().Freeze();
            thawer = std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                TestDatabases::Server().Thaw();
            });
        };
        auto thawed = [&thawer] { thawer.join(); };
        RelayFixture before, after;
        for (RelayFixture *fixture : {&before, &after})
            fixture->Item({1, "000001", 1, 1, "Suco"});
        const double window = OnWindowThread(before, frozenFor10s);
        thawed();
        const double relay = OnRelayThread(after, frozenFor10s);
        thawed();
        report("server frozen 10 s", window, relay);

        RelayFixture choiceBefore, choiceAfter;
        const double choiceWindow = ChoiceOnWindowThread(choiceBefore, frozenFor10s);
        thawed();
        const double choiceRelay = ChoiceOnRelayThread(choiceAfter, frozenFor10s);
        thawed();
        report("choice, server frozen 10 s", choiceWindow, choiceRelay);
        for (RelayFixture *fixture : {&choiceBefore, &choiceAfter}) {
            if (fixture->HandheldRows(QStringLiteral("select PROMOCAO from PROMOCAO")) != QStringList({"S"}))
                std::printf("  (a choice was not stored: the figure is not a write)\n");
        }
    }
    {
        SilentServer silent;
        RelayFixture before, after;
        for (RelayFixture *fixture : {&before, &after}) {
            for (Connection *connection : {&fixture->datasets.Logon, &fixture->datasets.LogonP}) {
                connection->SetDatabase(silent.Address() + QStringLiteral(":/nowhere.fdb"));
                connection->Cancel(); // the link is lost: the next cycle attaches to the silent address
            }
        }
        report("server address silent", OnWindowThread(before), OnRelayThread(after));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Regional::Override(QStringLiteral("pt_BR"));
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("latency");
    const int samples = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100;
    if (mode == QStringLiteral("latency"))
        Latency(samples);
    else if (mode == QStringLiteral("event"))
        EventSamples(samples);
    else
        Stall();
    return 0;
}
