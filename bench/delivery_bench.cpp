// Cost per relayed item of one poll cycle with N pending items (five per open
// table, one waiter, slot 1), against a Firebird server on 127.0.0.1. Built
// from this tree and from earlier ones (the autocommit walk, exactly-once
// before statements were kept prepared), so every way runs the same
// workload: scripts/bench-delivery.sh runs them in turns and prints ratios.
//
//   delivery_bench ITEMS ROUNDS
//     ->  "ITEMS statements prepares transactions ms_per_item"
#include "config/regional.h"
#include "testkit/relay_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantro;
using namespace vantro::test;

namespace {

struct Counters {
    long long statements = 0;
    long long prepares = 0;
    long long transactions = 0;
};

Counters Count(const Datasets &data)
{
    Counters counters;
    for (const Connection *connection : {&data.Logon, &data.LogonP}) {
        counters.statements += connection->StatementCount();
#if __has_include("db/statement_cache.h")
        counters.prepares += connection->PrepareCount();
#else
        counters.prepares += connection->StatementCount();     // each statement prepared for its run
#endif
#if __has_include("db/two_phase_transaction.h")
        counters.transactions += connection->TransactionCount();
#else
        counters.transactions += connection->StatementCount(); // each statement commits on its own
#endif
    }
    return counters;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::Override(QStringLiteral("pt_BR"));
    const int items = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5;

    std::vector<double> perItem;
    Counters used;
    for (int round = 0; round < rounds; ++round) {
        RelayFixture relay;
        relay.settings.destinations.fill(QStringLiteral("Nao Imprimir"));
        relay.Waiter(1, QStringLiteral("GARCOM"));
        for (int table = 1; table <= (items + 4) / 5; ++table)
            relay.OpenTable(QString::number(table));
        // Warm-up: one group relayed first, so attaching and each statement's
        // first preparation on the server are not what is measured.
        int id = 0;
        const auto addItems = [&](int count) {
            for (int i = 0; i < count; ++i, ++id)
                relay.Item({id + 1, QStringLiteral("%1").arg(i / 5 + 1, 6, 10, QLatin1Char('0')), 1, 1,
                            QStringLiteral("Prato"), QStringLiteral("10"), QStringLiteral("1"),
                            QStringLiteral("12.5")});
        };
        addItems(5);
        relay.cycle.Run();
        addItems(items);
        const Counters before = Count(relay.datasets);
        QElapsedTimer clock;
        clock.start();
        relay.cycle.Run();
        perItem.push_back(clock.nsecsElapsed() / 1e6 / items);
        const Counters after = Count(relay.datasets);
        used = {after.statements - before.statements, after.prepares - before.prepares,
                after.transactions - before.transactions};
        if (!relay.HandheldRows(QStringLiteral("select id from mesa")).isEmpty())
            qFatal("the cycle left items pending");
    }
    std::sort(perItem.begin(), perItem.end());
    std::printf("%d %lld %lld %lld %.3f\n", items, used.statements, used.prepares, used.transactions,
                perItem[perItem.size() / 2]);
    return 0;
}
