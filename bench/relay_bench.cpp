// Cost of one poll cycle against the local Firebird server, for both kitchen
// walks side by side: an idle cycle and a cycle relaying 20 items, for T open
// tables and W waiters. Prints statements executed and wall time per cycle,
// and how many times cheaper the pending-items walk is.
#include "config/regional.h"
#include "relay/pending_walk.h"
#include "testkit/reference_walk.h"
#include "testkit/relay_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vantro;
using namespace vantro::test;

namespace {

constexpr int ItemsPerCycle = 20;
// Cheap cycles are repeated for a steadier mean; a reference cycle of a big
// room takes seconds, so it runs once.
constexpr int MaxCycles = 20;
constexpr double EnoughMilliseconds = 2000;

struct Sample {
    double statements = 0;
    double milliseconds = 0;
};

class Bench {
public:
    // Tickets go nowhere: the cycle's own cost is what is measured.
    Bench(int tables, int waiters) : tables_(tables)
    {
        relay.settings.destinations.fill(QStringLiteral("Nao Imprimir"));
        for (int t = 1; t <= tables; ++t)
            relay.OpenTable(QString::number(t));
        for (int w = 1; w <= waiters; ++w)
            relay.Waiter(w, QStringLiteral("GARCOM %1").arg(w));
    }

    // Mean per cycle; `items` pending items are added before each.
    Sample Measure(KitchenWalk walk, int items)
    {
        relay.cycle.SetKitchenWalk(walk);
        Sample total;
        int cycles = 0;
        while (cycles < MaxCycles && (cycles == 0 || total.milliseconds < EnoughMilliseconds)) {
            AddItems(items);
            const long long before = Statements();
            QElapsedTimer clock;
            clock.start();
            relay.cycle.Run();
            total.milliseconds += clock.nsecsElapsed() / 1e6;
            total.statements += Statements() - before;
            ++cycles;
            if (!relay.status.errors.isEmpty())
                qFatal("cycle failed: %s", qPrintable(relay.status.errors.join('\n')));
            if (!relay.HandheldRows(QStringLiteral("select id from mesa")).isEmpty())
                qFatal("the cycle left items pending");
        }
        return {total.statements / cycles, total.milliseconds / cycles};
    }

private:
    long long Statements() const
    {
        return relay.datasets.Logon.StatementCount() + relay.datasets.LogonP.StatementCount();
    }

    // Five items per table on the first tables, waiter 1, slot 1.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i)
            relay.Item({++nextId_, QStringLiteral("%1").arg(i / 5 % tables_ + 1, 6, 10, QLatin1Char('0')), 1, 1,
                        QStringLiteral("Prato"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("12.5")});
    }

    int tables_;
    int nextId_ = 0;
    RelayFixture relay;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::Override(QStringLiteral("pt_BR"));
    std::printf("%6s %7s  %-8s | %22s | %22s | %16s\n", "", "", "", "reference walk", "pending-items walk",
                "reference / pending");
    std::printf("%6s %7s  %-8s | %10s %11s | %10s %11s | %7s %8s\n", "tables", "waiters", "cycle", "statements",
                "wall ms", "statements", "wall ms", "stmts", "time");
    for (const auto &[tables, waiters] : {std::pair{10, 5}, std::pair{50, 30}, std::pair{200, 50}}) {
        Bench bench(tables, waiters);
        for (const int items : {0, ItemsPerCycle}) {
            const Sample reference = bench.Measure(WalkTicketGroups, items);
            const Sample pending = bench.Measure(WalkPendingGroups, items);
            std::printf("%6d %7d  %-8s | %10.0f %11.1f | %10.0f %11.1f | %6.0fx %7.0fx\n", tables, waiters,
                        items ? "20 items" : "idle", reference.statements, reference.milliseconds, pending.statements,
                        pending.milliseconds, reference.statements / pending.statements,
                        reference.milliseconds / pending.milliseconds);
            std::fflush(stdout);
        }
    }
    return 0;
}
