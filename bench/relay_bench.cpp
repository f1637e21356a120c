// Cost of one poll cycle against the local Firebird server: an idle cycle
// and a cycle relaying 20 items, for T open tables and W waiters. Prints
// statements executed and wall time per cycle.
#include "config/regional.h"
#include "tests/relay/relay_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vantro;
using namespace vantro::test;

namespace {

constexpr int Repetitions = 3;
constexpr int ItemsPerCycle = 20;

struct Sample {
    long long statements = 0;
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

    // Mean over a few cycles; `items` pending items are added before each.
    Sample Measure(int items)
    {
        Sample total;
        for (int r = 0; r < Repetitions; ++r) {
            AddItems(items);
            const long long before = Statements();
            QElapsedTimer clock;
            clock.start();
            relay.cycle.Run();
            total.milliseconds += clock.nsecsElapsed() / 1e6;
            total.statements += Statements() - before;
            if (!relay.prompts.errors.isEmpty())
                qFatal("cycle failed: %s", qPrintable(relay.prompts.errors.join('\n')));
        }
        return {total.statements / Repetitions, total.milliseconds / Repetitions};
    }

private:
    long long Statements() const
    {
        return relay.db.datasets.Logon.StatementCount() + relay.db.datasets.LogonP.StatementCount();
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
    std::printf("%6s %7s  %-9s %10s %10s\n", "tables", "waiters", "cycle", "statements", "wall ms");
    for (const auto &[tables, waiters] : {std::pair{10, 5}, std::pair{50, 30}}) {
        Bench bench(tables, waiters);
        for (const int items : {0, ItemsPerCycle}) {
            const Sample sample = bench.Measure(items);
            std::printf("%6d %7d  %-9s %10lld %10.1f\n", tables, waiters, items ? "20 items" : "idle", sample.statements,
                        sample.milliseconds);
        }
    }
    return 0;
}
