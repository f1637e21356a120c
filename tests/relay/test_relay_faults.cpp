// Faults injected on real parts while orders are relayed: the program or a
// database server killed at each step of a ticket group, a row held by
// another client, two relays at once, rows the back office cannot take; a
// server frozen, or an address that drops connection attempts (cancels,
// back-off, bounded attaches).
// After each, with what was killed restarted: every item once in the main
// database and once on the kitchen monitor, nothing left pending, polling on.
// The main and handheld databases live on two private servers, so either
// can die alone.
#include "config/regional.h"
#include "db/sql_script.h"
#include "db/sql_text.h"
#include "db/statement_watchdog.h"
#include "db/two_phase_transaction.h"
#include "relay/poll_cycle.h"
#include "relay/print_queue.h"
#include "testkit/dropping_address.h"
#include "testkit/fakes.h"
#include "testkit/private_firebird.h"
#include "testkit/relay_fixture.h"
#include "testkit/test_databases.h"
#include "upgrade/schema_upgrade.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <thread>

using namespace vantro;
using namespace vantro::test;
using namespace std::chrono_literals;

namespace {

// One relay on the given databases and installation root. Slot 5 items get
// a kitchen monitor row each and a ticket in the recording viewer.
struct Relay : RelayFixture {
    Relay(const QString &mainDatabase, const QString &handheldDatabase, const QString &root)
        : RelayFixture(RelayDatabases{mainDatabase, handheldDatabase, root})
    {
        datasets.Logon.SetConnectTimeout(3);
        datasets.LogonP.SetConnectTimeout(3);
        settings.destinations[2] = QStringLiteral("Monitor Cozinha");
        settings.feedLines = QStringLiteral("-1");
        relay.onStep = [this](RelayStep step) {
            if (onStep)
                onStep(step);
        };
    }

    std::function<void(RelayStep)> onStep;
};

const char *const ChildStep = "VANTRO_FAULT_CHILD_STEP";

// Run by the test in a child process: one cycle that kills itself at a step.
int RunChild()
{
    Regional::Override(QStringLiteral("pt_BR"));
    Relay relay(qEnvironmentVariable("VANTRO_FAULT_MAIN"), qEnvironmentVariable("VANTRO_FAULT_HANDHELD"),
                qEnvironmentVariable("VANTRO_FAULT_ROOT"));
    const int target = qEnvironmentVariableIntValue(ChildStep);
    relay.onStep = [target](RelayStep step) {
        if (int(step) == target)
            raise(SIGKILL);
    };
    relay.cycle.Run();
    return 3; // the step was never reached
}

QString Name(RelayStep step)
{
    switch (step) {
    case RelayStep::GroupClaimed:
        return QStringLiteral("group claimed");
    case RelayStep::BeforeCopy:
        return QStringLiteral("before the copy");
    case RelayStep::CopyWritten:
        return QStringLiteral("between copy and mark");
    case RelayStep::Prepared:
        return QStringLiteral("between the commit phases");
    case RelayStep::Committed:
        return QStringLiteral("after the commit");
    case RelayStep::TicketSent:
        return QStringLiteral("ticket sent, not yet marked");
    }
    return {};
}

const RelayStep Steps[] = {RelayStep::GroupClaimed, RelayStep::BeforeCopy, RelayStep::CopyWritten,
                           RelayStep::Prepared,     RelayStep::Committed,  RelayStep::TicketSent};

} // namespace

class TestRelayFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateFirebird> mainServer;
    std::unique_ptr<PrivateFirebird> handheldServer;
    QTemporaryDir roots;
    int rooms = 0;
    QString mainDatabase, handheldDatabase, root;

    static QString On(const PrivateFirebird &server, const QString &file)
    {
        return server.Address() + QLatin1Char(':') + server.DatabaseFolder() + QLatin1Char('/') + file;
    }

    // Fresh, upgraded databases and an installation root for one case; an
    // open table 12, waiter 1 and pending items for slot 5.
    void NewRoom(int items = 3)
    {
        ++rooms;
        mainDatabase = On(*mainServer, QStringLiteral("main-%1.fdb").arg(rooms));
        handheldDatabase = On(*handheldServer, QStringLiteral("handheld-%1.fdb").arg(rooms));
        root = roots.filePath(QString::number(rooms));
        QDir().mkpath(root + QStringLiteral("/bares"));
        CreateDatabase(mainDatabase, TestDatabases::Fixture(QStringLiteral("main.sql")));
        CreateDatabase(handheldDatabase, TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        Datasets setup;
        setup.Logon.SetDatabase(mainDatabase);
        setup.LogonP.SetDatabase(handheldDatabase);
        RunSchemaUpgrade(setup, 0);
        Exec(setup.Logon, "insert into cabmesa (mesa) values ('12')");
        Exec(setup.Logon, "insert into vendedor (codigo, nome) values ('1', 'ANA')");
        for (int n = 1; n <= items; ++n)
            InsertHandheldItem(setup.LogonP, Dish(n, QStringLiteral("000012"), QStringLiteral("Prato %1").arg(n),
                                                  QStringLiteral("P%1").arg(n)));
    }

    static void Exec(Connection &connection, const QString &sql) { TestDatabases::Exec(connection, sql); }
    // An item of slot 5 for waiter 1 at 10, with no note.
    static HandheldItem Dish(int id, const QString &table, const QString &name, const QString &code)
    {
        return {id, table, 1, 5, name, code, QStringLiteral("1"), QStringLiteral("10"), QString()};
    }
    // A row as a faulty phone might leave it: the values as SQL literals.
    static void AddItem(Connection &handheld, const QString &values)
    {
        Exec(handheld, "insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) values ("
                           + values + ")");
    }

    // Codes in the main database, monitor rows per copy, rows left in the
    // handheld database, kitchen display cards ("station|items").
    struct Counts {
        QStringList copies;
        QStringList monitorIds;
        QStringList handheld;
        QStringList cards;
    };
    Counts Count()
    {
        Datasets check;
        check.Logon.SetDatabase(mainDatabase);
        check.LogonP.SetDatabase(handheldDatabase);
        return {TestDatabases::Rows(check.Logon, "select codigo from mesa order by codigo"),
                TestDatabases::Rows(check.Logon, "select count(*) from cozinha2 c join mesa m on m.id = c.idmesa "
                                                 "group by m.id having count(*) <> 1"),
                TestDatabases::Rows(check.LogonP, "select codigo, mesa from mesa order by codigo"),
                TestDatabases::Rows(check.Logon,
                                    "select c.estacao, count(i.id) from monitor_cartao c "
                                    "left join monitor_item i on i.cartao = c.id group by c.id, c.estacao")};
    }

private slots:
    void initTestCase()
    {
        Regional::Override(QStringLiteral("pt_BR"));
        mainServer = std::make_unique<PrivateFirebird>();
        // Another Firebird release's server where the machine has one
        // (scripts/compat-check.sh: the handheld database on 3.0, the main on 4.0).
        handheldServer = std::make_unique<PrivateFirebird>(QStringLiteral("SuperClassic"),
                                                           PrivateFirebird::OtherSystem());
    }

    // SIGKILL of the program at each step of a group: after a restart the
    // group is relayed once, whether it had committed or not.
    void programKilled_data()
    {
        QTest::addColumn<int>("step");
        for (const RelayStep step : Steps)
            QTest::addRow("%s", qPrintable(Name(step))) << int(step);
    }
    void programKilled()
    {
        QFETCH(int, step);
        NewRoom();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildStep), QString::number(step));
        environment.insert(QStringLiteral("VANTRO_FAULT_MAIN"), mainDatabase);
        environment.insert(QStringLiteral("VANTRO_FAULT_HANDHELD"), handheldDatabase);
        environment.insert(QStringLiteral("VANTRO_FAULT_ROOT"), root);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Relay restarted(mainDatabase, handheldDatabase, root);
        restarted.cycle.Run();
        QCOMPARE(restarted.status.errors, QStringList{});
        QCOMPARE(Count().copies, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(Count().monitorIds, QStringList{});
        QCOMPARE(Count().handheld, QStringList{});
        QCOMPARE(Count().cards, QStringList{"2|3"}); // the card exactly once, as its items
        // Committed or not before the kill, the ticket comes out: from the
        // queue, or from the group relayed afresh. Its claim commits with it
        // and the send follows at once, so after the commit a kill cannot
        // be told from one during the send: from there on it is marked.
        QCOMPARE(restarted.viewer.shown.size(), 1);
        const bool mayHavePrinted = RelayStep(step) == RelayStep::Committed || RelayStep(step) == RelayStep::TicketSent;
        QCOMPARE(restarted.viewer.shown[0].lines.first() == ReprintLine, mayHavePrinted);
        QCOMPARE(restarted.timer.starts, 1);
    }

    // SIGKILL of either database server at each step: the cycle fails, the
    // next cycles fail while it is down, and once it is back the first cycle
    // resolves the limbo halves and relays the group once.
    void serverKilled_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("handheldDies");
        for (const RelayStep step : Steps) {
            if (step == RelayStep::Committed || step == RelayStep::TicketSent)
                continue; // the group is done; the queue's own faults are tested with the program killed
            QTest::addRow("main server, %s", qPrintable(Name(step))) << int(step) << false;
            QTest::addRow("handheld server, %s", qPrintable(Name(step))) << int(step) << true;
        }
    }
    void serverKilled()
    {
        QFETCH(int, step);
        QFETCH(bool, handheldDies);
        NewRoom();
        PrivateFirebird &victim = handheldDies ? *handheldServer : *mainServer;
        Relay relay(mainDatabase, handheldDatabase, root);
        relay.onStep = [&](RelayStep reached) {
            if (int(reached) == step && !relay.status.last.failing && relay.status.errors.isEmpty())
                victim.Kill();
        };

        relay.cycle.Run();
        QCOMPARE(relay.status.errors.size(), 1);
        relay.cycle.Run(); // still down: fails again, polling stays on
        QCOMPARE(relay.status.errors.size(), 2);
        QCOMPARE(relay.status.alerts.size(), 1);
        victim.Start();
        relay.cycle.Run();

        QVERIFY2(!relay.status.last.failing, qPrintable(relay.status.last.error));
        QCOMPARE(relay.timer.starts, 3);
        const Counts counts = Count();
        QCOMPARE(counts.copies, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(counts.monitorIds, QStringList{});
        QCOMPARE(counts.handheld, QStringList{});
        QCOMPARE(counts.cards, QStringList{"2|3"});
        // Also when recovery completed the group: its ticket waited in the queue.
        QCOMPARE(relay.viewer.shown.size(), 1);
    }

    // A frozen handheld server: the blocked call is cancelled, then each
    // back-off step (15, 30, 60, 60 s) brings one attach and no more, and
    // the status says when; once it is thawed, the next step relays.
    void frozenServerIsLeftAlone()
    {
        NewRoom(1);
        Relay relay(mainDatabase, handheldDatabase, root);
        relay.datasets.LogonP.SetConnectTimeout(1);
        relay.cycle.Run();
        QCOMPARE(Count().copies, QStringList{"P1"});
        InsertHandheldItem(relay.datasets.LogonP,
                           Dish(2, QStringLiteral("000012"), QStringLiteral("Prato 2"), QStringLiteral("P2")));
        const StatementWatchdog mainWatchdog(relay.datasets.Logon, 1s, 1s);
        const StatementWatchdog handheldWatchdog(relay.datasets.LogonP, 1s, 1s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("esperou mais de 1000 ms")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ligação cortada")));

        handheldServer->Freeze();
        relay.cycle.Run();
        QCOMPARE(relay.datasets.LogonP.CancelCount(), 1);
        const auto attempts = [&] {
            return relay.datasets.Logon.AttachAttempts() + relay.datasets.LogonP.AttachAttempts();
        };
        for (const int step : {15, 30, 60, 60}) {
            const QDateTime nextTry = relay.clock.moment.addSecs(step);
            QCOMPARE(relay.status.last.nextTry, nextTry);
            const long long before = attempts();
            relay.clock.moment = nextTry.addSecs(-1);
            relay.cycle.Run();
            QCOMPARE(attempts(), before);
            relay.clock.moment = nextTry;
            relay.cycle.Run();
            QCOMPARE(attempts(), before + 1);
        }
        QCOMPARE(relay.status.alerts.size(), 1);
        QCOMPARE(relay.status.errors.size(), 5); // the cancelled cycle and one attach per step
        QCOMPARE(relay.timer.starts, 10);        // every tick, held back or not

        handheldServer->Thaw();
        relay.clock.moment = relay.status.last.nextTry;
        relay.cycle.Run();
        QVERIFY2(!relay.status.last.failing, qPrintable(relay.status.last.error));
        QCOMPARE(relay.status.last.nextTry, QDateTime());
        QCOMPARE(Count().copies, (QStringList{"P1", "P2"}));
        QCOMPARE(Count().handheld, QStringList{});
    }

    // A server that freezes between the two commit phases is waited for,
    // never cancelled: the group commits whole once it answers, no limbo.
    void commitIsNotCancelledBetweenThePhases()
    {
        NewRoom();
        Relay relay(mainDatabase, handheldDatabase, root);
        const StatementWatchdog mainWatchdog(relay.datasets.Logon, 1s, 1s);
        const StatementWatchdog handheldWatchdog(relay.datasets.LogonP, 1s, 1s);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("esperou mais de")));
        std::thread thaw;
        relay.onStep = [&](RelayStep step) {
            if (step != RelayStep::Prepared)
                return;
            handheldServer->Freeze();
            thaw = std::thread([this] {
                std::this_thread::sleep_for(4s);
                handheldServer->Thaw();
            });
        };

        relay.cycle.Run();
        QVERIFY(thaw.joinable());
        thaw.join();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.datasets.Logon.CancelCount() + relay.datasets.LogonP.CancelCount(), 0);
        QCOMPARE(Count().copies, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(Count().handheld, QStringList{});
        QCOMPARE(TestDatabases::Rows(relay.datasets.LogonP,
                                     "select count(*) from rdb$transactions where rdb$transaction_state = 1"),
                 QStringList{"0"});
    }

    // A handheld address that drops connection attempts costs the server
    // nothing: tried every cycle, never held back, each attempt bounded;
    // the first cycle after it answers relays.
    void unreachableAddressIsTriedEveryCycle()
    {
        NewRoom(1);
        DroppingAddress dead;
        const QString throughDead = QString(handheldDatabase).replace(handheldServer->Address(), dead.Address());
        Relay relay(mainDatabase, throughDead, root);
        relay.datasets.LogonP.SetConnectTimeout(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não respondeu em 1 s")));
        for (int cycle = 1; cycle <= 2; ++cycle) {
            relay.cycle.Run();
            QVERIFY(relay.status.last.failing);
            QCOMPARE(relay.status.last.nextTry, QDateTime());
            QCOMPARE(relay.status.errors.size(), cycle);
        }
        QCOMPARE(relay.datasets.LogonP.AttachAttempts(), 0);

        dead.Answer(handheldServer->Port());
        std::this_thread::sleep_for(1s); // cycles come a poll interval apart, no sooner than the time-out
        relay.cycle.Run();
        QVERIFY2(!relay.status.last.failing, qPrintable(relay.status.last.error));
        QCOMPARE(Count().copies, QStringList{"P1"});
    }

    // A row another client holds longer than the lock time-out: the group
    // waits for a later cycle without failing it; then it goes, once.
    void rowHeldByAnotherClient()
    {
        NewRoom();
        Relay relay(mainDatabase, handheldDatabase, root);
        Datasets other;
        other.Logon.SetDatabase(mainDatabase);
        other.LogonP.SetDatabase(handheldDatabase);
        auto holder = std::make_unique<TwoPhaseTransaction>(other.Logon, other.LogonP,
                                                            TransactionOptions().LockTimeout(1s));
        Query(other.LogonP, *holder, QStringLiteral("Segura"))
            .Run(QStringLiteral("update mesa set texto = 'segurando' where codigo = 'P2'"));

        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(Count().copies, QStringList{});

        holder->Rollback();
        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(Count().copies, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(Count().monitorIds, QStringList{});
        QCOMPARE(relay.viewer.shown.size(), 1);
    }

    // Two relays on the same databases: while the first holds the group, the
    // second's whole cycle leaves it alone; each item is relayed once.
    void twoRelaysAtOnce()
    {
        NewRoom();
        Relay first(mainDatabase, handheldDatabase, root);
        Relay second(mainDatabase, handheldDatabase, root);
        bool secondRan = false;
        first.onStep = [&](RelayStep step) {
            if (step == RelayStep::CopyWritten && !secondRan) {
                secondRan = true;
                second.cycle.Run();
            }
        };

        first.cycle.Run();
        second.cycle.Run();

        QVERIFY(secondRan);
        QCOMPARE(first.status.errors, QStringList{});
        QCOMPARE(second.status.errors, QStringList{});
        QCOMPARE(Count().copies, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(Count().monitorIds, QStringList{});
        QCOMPARE(Count().handheld, QStringList{});
        QCOMPARE(first.viewer.shown.size() + second.viewer.shown.size(), 1);
    }

    // Rows a phone may write: each is relayed once, or set aside without
    // holding up the good item of another table in the same cycle.
    void badRows_data()
    {
        QTest::addColumn<QStringList>("alter"); // how the web application's table differs
        QTest::addColumn<QStringList>("rows");  // values of the bad table's items
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<int>("setAside");
        const QString plain = QStringLiteral("'000012', '9', '5', '1', 'Prato', '1', '%1', '10', ''");
        QTest::addRow("NULL id") << QStringList{"alter table mesa alter id drop not null"}
                                 << QStringList{"NULL, " + plain.arg("N1")} << QStringList{"N1"} << 0;
        QTest::addRow("repeated id") << QStringList{}
                                     << QStringList{"'7', " + plain.arg("R1"), "'7', " + plain.arg("R2")}
                                     << QStringList{"R1", "R2"} << 0;
        QTest::addRow("name longer than the back office's")
            << QStringList{"alter table mesa alter nomep type varchar(200)"}
            << QStringList{"'1', '000012', '9', '5', '1', '" + QString(150, QLatin1Char('N'))
                           + "', '1', 'L1', '10', ''"}
            << QStringList{"L1"} << 0;
        QTest::addRow("quantity too large")
            << QStringList{"alter table mesa drop quant", "alter table mesa add quant double precision"}
            << QStringList{"'1', '000012', '9', '5', '1', 'Prato', '1e30', 'Q1', '10', ''", "'2', " + plain.arg("Q2")}
            << QStringList{} << 1;
        for (const char *column : {"nomep", "quant", "codigo", "valor", "texto"}) {
            QStringList values{"'1'", "'000012'", "'9'", "'5'", "'1'", "'Prato'", "'1'", "'C1'", "'10'", "''"};
            const int index = QStringList{"id",    "mesa",  "cozinha", "imp",   "vend",
                                          "nomep", "quant", "codigo",  "valor", "texto"}
                                  .indexOf(QLatin1String(column));
            values[index] = QStringLiteral("NULL");
            QTest::addRow("NULL %s", column)
                << QStringList{} << QStringList{values.join(", ")}
                << (qstrcmp(column, "codigo") == 0 ? QStringList{""} : QStringList{"C1"}) << 0;
        }
    }
    void badRows()
    {
        QFETCH(QStringList, alter);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, copied);
        QFETCH(int, setAside);
        NewRoom(0);
        Relay relay(mainDatabase, handheldDatabase, root);
        for (const QString &statement : alter)
            Exec(relay.datasets.LogonP, statement);
        for (const QString &values : rows)
            AddItem(relay.datasets.LogonP, values);
        Exec(relay.datasets.Logon, "insert into cabmesa (mesa) values ('15')");
        InsertHandheldItem(relay.datasets.LogonP,
                           Dish(99, QStringLiteral("000015"), QStringLiteral("Bom"), QStringLiteral("GOOD")));

        relay.cycle.Run();
        relay.cycle.Run();

        QCOMPARE(relay.status.errors, QStringList{});
        QStringList expected = copied + QStringList{"GOOD"};
        expected.sort();
        QCOMPARE(Count().copies, expected);
        QCOMPARE(Count().monitorIds, QStringList{});
        QCOMPARE(int(relay.relay.setAside.Orders().size()), setAside);
        QCOMPARE(Count().handheld.size(), setAside ? rows.size() : 0);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildStep))
        return RunChild();
    TestRelayFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_relay_faults.moc"
