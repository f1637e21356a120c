// The relay on its own thread and attachments: woken by the new-order event,
// settings taken as they were when a cycle began, an idle cycle of one
// statement, and an end that does not wait for a frozen server.
#include "relay/relay_thread.h"
#include "testkit/relay_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace vantro;
using namespace vantro::test;

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// Shows tickets on the relay's thread; on the first one it runs onFirst.
class ThreadRecordingViewer final : public ReportViewer {
public:
    void Show(const PrintBuffer &buffer) override
    {
        std::function<void()> first;
        {
            const std::lock_guard lock(mutex);
            shown << buffer.lines.value(0);
            threads.insert(QThread::currentThread());
            first = std::exchange(onFirst, nullptr);
        }
        if (first)
            first();
    }
    QStringList Shown()
    {
        const std::lock_guard lock(mutex);
        return shown;
    }

    std::mutex mutex;
    QStringList shown;
    QSet<QThread *> threads;
    std::function<void()> onFirst;
};

struct WorkerFixture {
    explicit WorkerFixture(RelayTiming timing = {milliseconds(0), hours(1)})
        : thread(std::make_unique<RelayWorker>(RelaySetup{relay.root, relay.printers, viewer, relay.clock, {}, timing},
                                               relay.datasets.Logon, relay.datasets.LogonP)),
          reports(&thread.Worker(), &RelayWorker::Reported)
    {
        relay.OpenTable(QStringLiteral("1"));
        relay.OpenTable(QStringLiteral("2"));
        relay.Waiter(1, QStringLiteral("ANA"));
    }
    void Start(const PanelSettings &settings)
    {
        thread.HandRouting(MakeRouting(settings));
        thread.Start();
    }
    // Runs a cycle now and waits for its report.
    bool Cycle()
    {
        thread.Invoke([](RelayWorker &worker) { worker.RunCycleSoon(); });
        return reports.wait(20000);
    }

    RelayFixture relay;
    ThreadRecordingViewer viewer;
    RelayThread thread;
    QSignalSpy reports;
};

} // namespace

class RelayWorkerTest : public QObject {
    Q_OBJECT
private slots:
    // Settings handed over while a cycle runs count from the next cycle: the
    // cycle's two tickets both go where it began with.
    void settingsTakenAtCycleStart()
    {
        WorkerFixture fixture;
        const QString port = fixture.relay.root.Root() + QStringLiteral("/kitchen.txt");
        PanelSettings changed = fixture.relay.settings;
        changed.destinations[1] = QStringLiteral("Informar Porta");
        changed.portPaths[1] = port;
        fixture.viewer.onFirst = [&] { fixture.thread.HandRouting(MakeRouting(changed)); };
        fixture.relay.Item({1, "000001", 1, 1, "Suco"});
        fixture.relay.Item({2, "000002", 1, 1, "Agua"});
        fixture.Start(fixture.relay.settings);
        QVERIFY(fixture.reports.wait(20000));
        QCOMPARE(fixture.viewer.Shown().size(), 2);
        QVERIFY(!fixture.viewer.threads.contains(QThread::currentThread()));
        QVERIFY(!QFile::exists(port));

        fixture.relay.Item({3, "000001", 1, 1, "Cafe"});
        QVERIFY(fixture.Cycle());
        QCOMPARE(fixture.viewer.Shown().size(), 2);
        QFile ticket(port);
        QVERIFY(ticket.open(QIODevice::ReadOnly));
        const QByteArray text = ticket.readAll();
        QVERIFY2(text.contains("CAFE"), text.constData());
    }

    // A phone's committed item wakes the relay: no poll tick comes within the test.
    // A refused destination is logged once, however often the same routing
    // is handed over (every finished edit hands it again).
    void refusalLoggedOnce()
    {
        WorkerFixture fixture;
        PanelSettings settings = fixture.relay.settings;
        settings.destinations[1] = QStringLiteral("COZINHA\tQUENTE");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Destino recusado: caracteres de controle")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("recusado")));
        fixture.Start(settings);
        fixture.thread.HandRouting(MakeRouting(settings));
        fixture.thread.HandRouting(MakeRouting(settings));
        auto taken = std::make_shared<std::atomic<bool>>(false);
        fixture.thread.Invoke([taken](RelayWorker &) { *taken = true; });
        QTRY_VERIFY(*taken);
    }

    void newItemWakesTheRelay()
    {
        WorkerFixture fixture;
        fixture.Start(fixture.relay.settings);
        QVERIFY(fixture.reports.wait(20000)); // the first cycle, after which the event is armed
        fixture.relay.Item({1, "000001", 1, 1, "Suco"});
        QVERIFY(fixture.reports.wait(20000));
        QCOMPARE(fixture.viewer.Shown().size(), 1);
        QCOMPARE(fixture.relay.MainRows("select nomep from mesa"), QStringList{"Suco"});
    }

    // Once settled, a cycle with nothing to do runs the pending-work read and
    // nothing else on either database, the report included.
    void idleCycleIsOneStatement_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("waiters");
        QTest::addRow("1 table, 1 waiter") << 1 << 1;
        QTest::addRow("200 tables, 50 waiters") << 200 << 50;
    }
    void idleCycleIsOneStatement()
    {
        QFETCH(int, tables);
        QFETCH(int, waiters);
        WorkerFixture fixture;
        for (int table = 3; table <= tables; ++table)
            fixture.relay.OpenTable(QString::number(table));
        for (int waiter = 2; waiter <= waiters; ++waiter)
            fixture.relay.Waiter(waiter, QStringLiteral("GARCOM %1").arg(waiter));
        fixture.relay.Item({1, "000001", 1, 1, "Suco"});
        fixture.Start(fixture.relay.settings);
        QVERIFY(fixture.reports.wait(20000)); // relays the item, deletes its mark, sends the ticket
        QVERIFY(fixture.Cycle());             // the queue found empty
        auto statements = std::make_shared<std::atomic<int>>(0);
        fixture.thread.Invoke([statements](RelayWorker &worker) {
            for (Connection *connection : {&worker.Databases().Logon, &worker.Databases().LogonP})
                connection->SetStatementObserver([statements](const QString &) { ++*statements; });
        });

        QVERIFY(fixture.Cycle());

        QCOMPARE(statements->load(), 1);
        const auto report = fixture.reports.last().at(0).value<RelayReport>();
        QVERIFY(!report.status.failing);
        QVERIFY(!report.printQueue); // not read again: nothing could have changed it
    }

    // Ending the program while the cycle waits on a server that stopped
    // answering: the cycle's calls are cut and the thread ends.
    void stopsWhileServerFrozen()
    {
        WorkerFixture fixture;
        fixture.Start(fixture.relay.settings);
        QVERIFY(fixture.reports.wait(20000));
        auto sent = std::make_shared<std::atomic<bool>>(false);
        fixture.thread.Invoke([sent](RelayWorker &worker) {
            worker.Databases().LogonP.SetStatementObserver([sent](const QString &) { *sent = true; });
        });
        TestDatabases::Server().Freeze();
        fixture.thread.Invoke([](RelayWorker &worker) { worker.RunCycleSoon(); });
        QTRY_VERIFY_WITH_TIMEOUT(*sent, 20000);
        fixture.thread.Stop();
        TestDatabases::Server().Thaw();
        QCOMPARE(fixture.reports.size(), 2);
        QVERIFY(fixture.reports.last().at(0).value<RelayReport>().status.failing); // cut, not finished
    }
};

QTEST_MAIN(RelayWorkerTest)
#include "test_relay_worker.moc"
