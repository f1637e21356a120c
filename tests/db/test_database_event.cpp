// Waking the relay by database event: which changes of the handheld MESA
// post it, how soon a registration hears of it, bursts drained by re-arming,
// and registrations lost with the server or the link. Against a private
// server, which one test kills.
#include "db/database_error.h"
#include "db/database_event.h"
#include "db/sql_script.h"
#include "db/wakeup_trigger.h"
#include "testkit/private_firebird.h"
#include "testkit/test_databases.h"
#include "upgrade/own_objects.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

using namespace vantro;
using namespace std::chrono_literals;
using test::TestDatabases;
using Notice = DatabaseEvent::Notice;
using Clock = std::chrono::steady_clock;

namespace {

// A notice comes within milliseconds: this bound only keeps a lost one from
// hanging the test. After kQuiet without one, none is coming.
constexpr auto kFires = 5000ms;
constexpr auto kQuiet = 500ms;

// The notices a listener handed over, with the time each came.
class Notices {
public:
    struct Heard {
        Notice notice;
        Clock::time_point at;
    };

    DatabaseEvent::Listener Listener()
    {
        return [this](Notice notice) {
            std::lock_guard lock(mutex_);
            heard_.push_back({notice, Clock::now()});
            arrived_.notify_all();
        };
    }

    std::optional<Heard> Next(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, wait, [this] { return !heard_.empty(); }))
            return std::nullopt;
        const Heard next = heard_.front();
        heard_.pop_front();
        return next;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Heard> heard_;
};

// A relay's side: its own attachment and registration.
struct Listening {
    explicit Listening(const QString &database) { connection.SetDatabase(database); }
    Connection connection;
    Notices notices;
    DatabaseEvent event{connection, kWakeupEvent, notices.Listener()};
};

QString Insert(int id, const QString &mesa, const QString &cozinha)
{
    return QStringLiteral("insert into mesa (id, mesa, cozinha) values (%1, '%2', '%3')").arg(id).arg(mesa, cozinha);
}

// What a cycle does to the pending items it finds: takes them away.
int TakePending(Connection &connection)
{
    const QStringList ids = TestDatabases::Rows(connection, QStringLiteral("select id from mesa where cozinha = '9'"));
    if (!ids.isEmpty())
        TestDatabases::Exec(connection, QStringLiteral("delete from mesa where id in (%1)").arg(ids.join(',')));
    return int(ids.size());
}

} // namespace

class TestDatabaseEvent : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrivateFirebird> server;
    QString database;
    Connection writer; // the web application
    // Another relay listening all along, so the server keeps counting the
    // event between a test's registrations.
    std::unique_ptr<Listening> bystander;

    QString OnServer(const QString &file) const
    {
        return server->Address() + QLatin1Char(':') + server->DatabaseFolder() + QLatin1Char('/') + file;
    }

    void StartBystander()
    {
        bystander = std::make_unique<Listening>(database);
        bystander->event.Arm();
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<test::PrivateFirebird>();
        database = OnServer(QStringLiteral("handheld.fdb"));
        CreateDatabase(database, TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        Datasets setup;
        setup.LogonP.SetDatabase(database);
        QVERIFY_THROWS_NO_EXCEPTION(MakeWakeupTrigger(setup));
        writer.SetDatabase(database);
        StartBystander();
    }

    void init() { TestDatabases::Exec(writer, QStringLiteral("delete from mesa")); }

    // Rows becoming pending items or bill requests post; the relay's mark,
    // its delete and edits that leave the row where it was do not. The rows
    // written before arming posted too: the registration must not take
    // those for new ones.
    void whatPosts_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("posts");
        const QString pending = Insert(1, QStringLiteral("000012"), QStringLiteral("9"));
        QTest::addRow("pending item inserted") << QStringList{} << pending << true;
        QTest::addRow("bill request inserted")
            << QStringList{} << Insert(1, QStringLiteral("12"), QStringLiteral("7")) << true;
        QTest::addRow("other row inserted")
            << QStringList{} << Insert(1, QStringLiteral("000012"), QStringLiteral("1")) << false;
        QTest::addRow("row becomes a pending item")
            << QStringList{Insert(1, QStringLiteral("000012"), QStringLiteral("1"))}
            << QStringLiteral("update mesa set cozinha = '9'") << true;
        QTest::addRow("relay marks a pending item")
            << QStringList{pending} << QStringLiteral("update mesa set mesa = 'EXCLUIR' where id = 1") << false;
        QTest::addRow("relay deletes marked rows")
            << QStringList{pending, QStringLiteral("update mesa set mesa = 'EXCLUIR'")}
            << QStringLiteral("delete from mesa where mesa = 'EXCLUIR'") << false;
        QTest::addRow("pending item's note edited")
            << QStringList{pending} << QStringLiteral("update mesa set texto = 'sem gelo'") << false;
        QTest::addRow("pending item moved to another table")
            << QStringList{pending} << QStringLiteral("update mesa set mesa = '000015'") << true;
        QTest::addRow("marked row put back") << QStringList{Insert(1, QStringLiteral("EXCLUIR"), QStringLiteral("9"))}
                                             << QStringLiteral("update mesa set mesa = '000012'") << true;
    }
    void whatPosts()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, change);
        QFETCH(bool, posts);
        Listening relay(database);
        for (const QString &sql : before)
            TestDatabases::Exec(writer, sql);
        relay.event.Arm();

        TestDatabases::Exec(writer, change);

        const std::optional<Notices::Heard> heard = relay.notices.Next(posts ? kFires : kQuiet);
        QCOMPARE(heard.has_value(), posts);
        if (heard)
            QCOMPARE(heard->notice, Notice::Fired);
    }

    // Re-armed before each item, the registration hears of every commit.
    void firesForEachCommit()
    {
        Listening relay(database);
        std::vector<double> delays;
        for (int id = 1; id <= 20; ++id) {
            relay.event.Arm();
            const Clock::time_point start = Clock::now();
            TestDatabases::Exec(writer, Insert(id, QStringLiteral("000012"), QStringLiteral("9")));
            const std::optional<Notices::Heard> heard = relay.notices.Next(kFires);
            QVERIFY2(heard, qPrintable(QStringLiteral("no notice for item %1").arg(id)));
            QCOMPARE(heard->notice, Notice::Fired);
            delays.push_back(std::chrono::duration<double, std::milli>(heard->at - start).count());
        }
        std::sort(delays.begin(), delays.end());
        qInfo("insert and commit to notice, %zu items: median %.2f ms, max %.2f ms", delays.size(),
              delays[delays.size() / 2], delays.back());
    }

    // A relay that arms, then takes every pending item, cycle after cycle:
    // items committed at any moment are all taken, with no timer; a burst
    // that lands while it is busy elsewhere takes at most two cycles (the
    // registration's answer, and the re-armed one for what came after it).
    void burstIsDrained_data()
    {
        QTest::addColumn<bool>("whileDraining");
        QTest::addRow("burst before the relay looks") << false;
        QTest::addRow("items arriving while it drains") << true;
    }
    void burstIsDrained()
    {
        QFETCH(bool, whileDraining);
        const int items = 50;
        Listening relay(database);
        relay.event.Arm();
        std::atomic<bool> written = false;
        QString writeError;
        auto write = [&] {
            try {
                Connection phone;
                phone.SetDatabase(database);
                std::mt19937 random(14);
                for (int id = 1; id <= items; ++id) {
                    TestDatabases::Exec(phone, Insert(id, QStringLiteral("000012"), QStringLiteral("9")));
                    if (whileDraining)
                        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 10));
                }
            } catch (const std::exception &error) {
                writeError = QString::fromUtf8(error.what());
            }
            written = true;
        };
        std::thread phone;
        if (whileDraining)
            phone = std::thread(write);
        else
            write();

        // Until every item is taken, a notice must come; after that, none
        // for a while ends the run.
        int cycles = 0;
        int taken = 0;
        bool noticeLost = false;
        for (;;) {
            const bool writingDone = written;
            const bool allTaken = writingDone && taken == items;
            const std::optional<Notices::Heard> heard = relay.notices.Next(allTaken ? kQuiet : kFires);
            if (!heard) {
                noticeLost = writingDone && !allTaken;
                if (allTaken || noticeLost)
                    break;
                continue;
            }
            QCOMPARE(heard->notice, Notice::Fired);
            ++cycles;
            relay.event.Arm();
            taken += TakePending(relay.connection);
        }
        if (phone.joinable())
            phone.join();

        QCOMPARE(writeError, QString());
        QVERIFY2(!noticeLost,
                 qPrintable(QStringLiteral("%1 of %2 items taken, and no notice came").arg(taken).arg(items)));
        QCOMPARE(taken, items);
        QCOMPARE(TestDatabases::Rows(writer, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
        if (!whileDraining)
            QVERIFY2(cycles <= 2, qPrintable(QString::number(cycles)));
        qInfo("%d items in %d cycles", items, cycles);
    }

    // Detaching its own attachment cancels a registration without a word:
    // the next Arm registers on the new one.
    void armAfterReconnect()
    {
        Listening relay(database);
        relay.event.Arm();
        relay.connection.Reconnect();
        QVERIFY(!relay.notices.Next(kQuiet));

        relay.event.Arm();
        TestDatabases::Exec(writer, Insert(1, QStringLiteral("000012"), QStringLiteral("9")));

        const std::optional<Notices::Heard> heard = relay.notices.Next(kFires);
        QVERIFY(heard);
        QCOMPARE(heard->notice, Notice::Fired);
    }

    // A registration released with its object says nothing more, and leaves
    // the connection as it was.
    void destroyedRegistrationIsSilent()
    {
        Listening relay(database);
        auto event = std::make_unique<DatabaseEvent>(relay.connection, kWakeupEvent, relay.notices.Listener());
        event->Arm();
        event.reset();

        TestDatabases::Exec(writer, Insert(1, QStringLiteral("000012"), QStringLiteral("9")));

        QVERIFY(!relay.notices.Next(kQuiet));
        QCOMPARE(TestDatabases::Rows(relay.connection, QStringLiteral("select count(*) from mesa")), QStringList{"1"});
    }

    // Without the right to create the trigger the database is left as it
    // was and the log says why, once.
    void noRightsNoTrigger()
    {
        const QString other = OnServer(QStringLiteral("no-rights.fdb"));
        CreateDatabase(other, TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        Connection owner;
        owner.SetDatabase(other);
        TestDatabases::Exec(owner, QStringLiteral("create user GARCOM password 'senha'"));
        Datasets waiter;
        for (Connection *connection : {&waiter.Logon, &waiter.LogonP}) {
            connection->SetDatabase(other);
            connection->SetLogin(QStringLiteral("GARCOM"), QStringLiteral("senha"));
        }

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^sem gatilho VANTRO_PEDIDO .*no permission")));
        const QStringList missing = EnsureOwnObjects(waiter);
        QVERIFY2(missing.filter(QRegularExpression(QStringLiteral("^VANTRO_PEDIDO: .*no permission"))).size() == 1,
                 qPrintable(missing.join('\n')));

        QCOMPARE(TestDatabases::Rows(owner,
                                     QStringLiteral(
                                         "select count(*) from rdb$triggers where rdb$trigger_name = 'VANTRO_PEDIDO'")),
                 QStringList{"0"});
    }

    // A server that goes away cancels the registration; once it is back,
    // re-attaching and arming hears commits again.
    void cancelledWithTheServer()
    {
        Listening relay(database);
        relay.event.Arm();

        server->Kill();
        const std::optional<Notices::Heard> cancelled = relay.notices.Next(kFires);
        QVERIFY(cancelled);
        QCOMPARE(cancelled->notice, Notice::Cancelled);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, relay.event.Arm());

        server->Start();
        StartBystander();
        relay.connection.Reconnect();
        relay.event.Arm();
        writer.Reconnect();
        TestDatabases::Exec(writer, Insert(1, QStringLiteral("000012"), QStringLiteral("9")));

        const std::optional<Notices::Heard> fired = relay.notices.Next(kFires);
        QVERIFY(fired);
        QCOMPARE(fired->notice, Notice::Fired);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseEvent)
#include "test_database_event.moc"
