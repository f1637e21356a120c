// Cost of one poll cycle against the local Firebird server: an idle cycle
// and a cycle relaying 20 items, for T open tables and W waiters. Prints
// statements executed and wall time per cycle.
#include "config/regional.h"
#include "db/sql_text.h"
#include "relay/poll_cycle.h"
#include "print/dispatch.h"
#include "tests/support/fakes.h"
#include "tests/support/test_databases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vantro;
using namespace vantro::test;

namespace {

constexpr int Repetitions = 3;
constexpr int ItemsPerCycle = 20;

class IdleTimer final : public PollTimer {
public:
    void Stop() override {}
    void Start() override {}
};

// Tickets go nowhere: the cycle's own cost is what is measured.
class NoPrinters final : public PrintSystem {
public:
    QStringList PrinterNames() const override { return {}; }
    QString DefaultPrinter() const override { return {}; }
    void Print(const QString &, const QStringList &, const QString &, int) override
    {
        throw PrintError(QStringLiteral("no printing in the benchmark"));
    }
};

struct Sample {
    long long statements = 0;
    double milliseconds = 0;
};

class Bench {
public:
    Bench(int tables, int waiters) : tables_(tables)
    {
        settings.destinations = {"Nao Imprimir", "Nao Imprimir", "Nao Imprimir", "Nao Imprimir", "Nao Imprimir"};
        for (int t = 1; t <= tables; ++t)
            TestDatabases::Exec(db.datasets.Logon, "insert into cabmesa (mesa) values (" + QuoteSql(QString::number(t)) + ")");
        for (int w = 1; w <= waiters; ++w)
            TestDatabases::Exec(db.datasets.Logon, QStringLiteral("insert into vendedor (codigo, nome) values ('%1', 'GARCOM %1')").arg(w));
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
            cycle.Run();
            total.milliseconds += clock.nsecsElapsed() / 1e6;
            total.statements += Statements() - before;
            if (!prompts.errors.isEmpty())
                qFatal("cycle failed: %s", qPrintable(prompts.errors.join('\n')));
        }
        return {total.statements / Repetitions, total.milliseconds / Repetitions};
    }

private:
    long long Statements() const { return db.datasets.Logon.StatementCount() + db.datasets.LogonP.StatementCount(); }

    // Five items per table on the first tables, waiter 1, slot 1.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString table = QStringLiteral("%1").arg(i / 5 % tables_ + 1, 6, 10, QLatin1Char('0'));
            TestDatabases::Exec(db.datasets.LogonP,
                                QStringLiteral("insert into mesa (id,mesa,cozinha,imp,vend,nomep,quant,codigo,valor,texto) "
                                               "values ('%1', %2, '9', '1', '1', 'Prato', '1', '10', '12.5', '')")
                                    .arg(++nextId)
                                    .arg(QuoteSql(table)));
        }
    }

    int tables_;
    TestDatabases db{TestDatabases::Schema::Upgraded};
    InstallRoot root{db.Root()};
    PanelSettings settings;
    PrintBuffer buffer;
    NoPrinters printers;
    RecordingViewer viewer;
    FixedClock clock;
    RecordingPrompts prompts;
    IdleTimer timer;
    CycleContext context{db.datasets, settings, root, buffer, printers, viewer, clock};
    PollCycle cycle{context, timer, prompts};
    int nextId = 0;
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
