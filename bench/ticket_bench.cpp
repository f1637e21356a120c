// Phone commit -> kitchen ticket, measured as a kitchen sees it: the real
// program (PROGRAM --no-window) on an installation of its own, with kitchen 1
// printing to a port path (a file). At a random moment, 200 to 700 ms after
// the previous ticket, a phone commits one item; a sample is the time from
// the phone's commit returning to the ticket file closed by the program, as
// inotify reports it. Prints one "sample MS" line per sample, after three
// orders of warm-up. Servers, installation and program are the run's own.
//
//   ticket_bench PROGRAM SAMPLES   (scripts/bench-ticket.sh)
#include "config/regional.h"
#include "db/query.h"
#include "demo/handheld_orders.h"
#include "demo/menu.h"
#include "testkit/private_cups.h"
#include "testkit/private_firebird.h"
#include "testkit/soak/installation.h"
#include "testkit/soak/program_under_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace vantro;

namespace {

// The moments the program closed the ticket file after writing it.
class TicketCloses {
public:
    TicketCloses(const QString &folder, const QString &name) : fd_(inotify_init1(IN_CLOEXEC)), name_(name.toUtf8())
    {
        clock_.start();
        watch_ = fd_ < 0 ? -1 : inotify_add_watch(fd_, folder.toUtf8().constData(), IN_CLOSE_WRITE);
        if (watch_ < 0)
            throw std::runtime_error("inotify refused a watch on " + folder.toStdString());
        thread_ = std::thread([this] { Read(); });
    }
    ~TicketCloses()
    {
        inotify_rm_watch(fd_, watch_); // its IN_IGNORED ends the blocked read
        thread_.join();
        ::close(fd_);
    }
    qint64 Now() const { return clock_.nsecsElapsed(); }
    int Count()
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // The moment of close number `count` (from 1); 0 when none came in 30 s.
    qint64 WaitFor(int count)
    {
        std::unique_lock lock(mutex_);
        closed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
        return count_ >= count ? last_ : 0;
    }

private:
    void Read()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            const qint64 now = clock_.nsecsElapsed();
            bool ended = false;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                ended = ended || (event->mask & IN_IGNORED);
                if (event->len > 0 && name_ == event->name) {
                    std::lock_guard lock(mutex_);
                    ++count_;
                    last_ = now;
                    closed_.notify_all();
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            if (ended)
                return;
        }
    }

    int fd_;
    int watch_ = -1;
    QByteArray name_;
    QElapsedTimer clock_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable closed_;
    int count_ = 0;
    qint64 last_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Regional::Override(QStringLiteral("pt_BR"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: ticket_bench PROGRAM SAMPLES\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const int samples = QString::fromLatin1(argv[2]).toInt();
    try {
        QTemporaryDir work;
        // Kept with the program's log for a look at where the time went.
        work.setAutoRemove(!qEnvironmentVariableIsSet("VANTRO_BENCH_KEEP"));
        if (!work.autoRemove())
            std::fprintf(stderr, "ticket_bench: program log kept in %s\n", qPrintable(work.path()));
        const QString root = work.filePath(QStringLiteral("root")), tickets = work.filePath(QStringLiteral("tickets"));
        QDir().mkpath(tickets);
        test::PrivateFirebird server;
        test::PrivateCups::ForThisProcess();
        PanelSettings printing;
        printing.destinations.fill(QStringLiteral("Nao Imprimir"));
        printing.destinations[1] = QStringLiteral("Informar Porta");
        printing.portPaths[1] = tickets + QStringLiteral("/cozinha1.txt");
        soak::MakeInstallation(root, server, printing, QStringLiteral("TICKETBENCH"));
        const InstallRoot installation(root);

        Datasets phone;
        soak::ConnectLikeTheProgram(phone, installation);
        const QString table = QStringLiteral("BANCADA");
        Query(phone.Logon, Autocommit, QStringLiteral("Bench"))
            .Run(QStringLiteral("insert into cabmesa (mesa, vendedor, hora, delivery, valor, status) "
                                "values (?, 1, ?, 0, 0, 0)"),
                 {table, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))});
        long long nextId = demo::NextId(phone.LogonP);

        TicketCloses closes(tickets, QStringLiteral("cozinha1.txt"));
        soak::ProgramUnderTest running(program, root, work.path());
        running.Start();
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(200, 700);
        constexpr int kWarmUp = 3;
        for (int n = 1; n <= kWarmUp + samples; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(n == 1 ? 0 : pause(random)));
            demo::Order order{table, 1, QStringLiteral("1"), demo::MenuSlice(size_t(n), 1)};
            order.items.front().note = QStringLiteral("#%1").arg(n, 6, 10, QLatin1Char('0'));
            const int before = closes.Count();
            demo::PlaceOrder(phone.LogonP, order, [&nextId](Connection &) { return nextId++; });
            const qint64 committed = closes.Now();
            const qint64 closed = closes.WaitFor(before + 1);
            if (closed == 0)
                throw std::runtime_error("no ticket within 30 s; see " + running.LogPath().toStdString());
            if (n > kWarmUp)
                std::printf("sample %.3f\n", double(closed - committed) / 1e6);
        }
        running.Terminate();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ticket_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
