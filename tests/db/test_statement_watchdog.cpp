// Calls on a server that does not answer: the watchdog asks the server to
// fail a call after its limit (a busy server does, and the attachment goes
// on), and cuts the link when a frozen (SIGSTOP) private server does not;
// the connection then re-attaches. An attach to a frozen server, to a port
// that accepts but never answers or to an address that drops connection
// attempts gives up after the connect time-out. Each returns once its bound
// has passed and before the bound plus what a loaded machine may add.
#include "db/database_error.h"
#include "db/database_event.h"
#include "db/sql_script.h"
#include "db/statement_watchdog.h"
#include "testkit/dropping_address.h"
#include "testkit/free_port.h"
#include "testkit/private_firebird.h"
#include "testkit/test_databases.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantro;
using namespace std::chrono_literals;
using test::TestDatabases;

namespace {

// A port on 127.0.0.1 that accepts connections (the kernel completes them)
// and never says a word.
class SilentPort {
public:
    SilentPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd_, 4) != 0
            || getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no silent port");
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { close(fd_); }
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    int Port() const { return port_; }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int port_ = 0;
};

enum class Call { Statement, LivenessCheck, EventRegistration };
enum class Target { FrozenServer, SilentPort, DroppingAddress, ClosedPort };

// What a sanitizer build on two busy cores may add to a bounded call.
constexpr auto kLoadAllowance = 10s;

} // namespace

class TestStatementWatchdog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrivateFirebird> server;
    QString database;

private slots:
    void initTestCase()
    {
        server = std::make_unique<test::PrivateFirebird>();
        database = server->Address() + QLatin1Char(':') + server->DatabaseFolder() + QStringLiteral("/handheld.fdb");
        CreateDatabase(database, TestDatabases::Fixture(QStringLiteral("handheld.sql")));
    }

    void cleanup() { server->Thaw(); } // a failed test must not leave it frozen

    // Every kind of call the relay makes is cancelled by the watchdog, not
    // before its limit; then the attachment is dead, and a fresh one works.
    void frozenServerCallIsCancelled_data()
    {
        QTest::addColumn<int>("call");
        QTest::addRow("statement") << int(Call::Statement);
        QTest::addRow("liveness check") << int(Call::LivenessCheck);
        QTest::addRow("event registration") << int(Call::EventRegistration);
    }
    void frozenServerCallIsCancelled()
    {
        QFETCH(int, call);
        const auto limit = 1000ms;
        const auto cutAfter = 1000ms;
        Connection connection;
        connection.SetDatabase(database);
        connection.Connect();
        DatabaseEvent event(connection, "VANTRO_PEDIDO", [](DatabaseEvent::Notice) {});
        const StatementWatchdog watchdog(connection, limit, cutAfter);
        server->Freeze();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("esperou mais de 1000 ms pelo servidor: cancelada")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("ainda esperava 1000 ms depois: ligação cortada")));

        QElapsedTimer clock;
        clock.start();
        switch (Call(call)) {
        case Call::Statement:
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     TestDatabases::Rows(connection, QStringLiteral("select count(*) from mesa")));
            break;
        case Call::LivenessCheck:
            QVERIFY(!connection.Alive());
            break;
        case Call::EventRegistration:
            QVERIFY_THROWS_EXCEPTION(DatabaseError, event.Arm());
            break;
        }
        const qint64 waited = clock.elapsed();
        server->Thaw();

        QVERIFY2(waited >= limit.count() && waited < (limit + cutAfter + kLoadAllowance).count(),
                 qPrintable(QStringLiteral("returned after %1 ms").arg(waited)));
        QCOMPARE(connection.CancelCount(), 1);
        QVERIFY(!connection.Alive());
        connection.Reconnect();
        QCOMPARE(TestDatabases::Rows(connection, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
    }

    // A server that is busy, not frozen, fails the call when asked: the
    // attachment goes on, no re-attach, the link is never cut.
    void busyServerFailsTheCallAndKeepsTheAttachment()
    {
        Connection connection;
        connection.SetDatabase(database);
        connection.Connect();
        const StatementWatchdog watchdog(connection, 500ms, 20s);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("esperou mais de 500 ms pelo servidor: cancelada")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("ligação cortada")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 TestDatabases::Rows(connection, QStringLiteral("select count(*) from rdb$fields a, "
                                                                                "rdb$fields b, rdb$fields c, "
                                                                                "rdb$fields d")));
        QCOMPARE(connection.CancelCount(), 1);
        QVERIFY(connection.Alive());
        QCOMPARE(TestDatabases::Rows(connection, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
        QCOMPARE(connection.AttachAttempts(), 1);
    }

    // A call that ended in time is never cancelled afterwards.
    void finishedCallsAreLeftAlone()
    {
        Connection connection;
        connection.SetDatabase(database);
        // Well above a loaded machine's slowest answer, so only a late
        // cancel can trip it.
        const auto limit = 2000ms;
        const StatementWatchdog watchdog(connection, limit);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("esperou mais de")));
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(TestDatabases::Rows(connection, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
            QThread::msleep((limit + 200ms).count());
        }
        QVERIFY(connection.Alive());
    }

    // The attach itself is bounded by the connect time-out, whether the
    // server's process is frozen or a silent program holds the port.
    void attachGivesUp_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("serverReached"); // else: ServerUnreachable, no attach tried
        QTest::addRow("frozen server") << int(Target::FrozenServer) << true;
        QTest::addRow("port that never answers") << int(Target::SilentPort) << true;
        QTest::addRow("address that drops connection attempts") << int(Target::DroppingAddress) << false;
        QTest::addRow("closed port") << int(Target::ClosedPort) << false;
    }
    void attachGivesUp()
    {
        QFETCH(int, target);
        QFETCH(bool, serverReached);
        const int timeoutSeconds = 2;
        SilentPort silent;
        test::DroppingAddress dropping;
        const QString path = QStringLiteral(":/nenhum.fdb");
        Connection connection;
        switch (Target(target)) {
        case Target::FrozenServer:
            connection.SetDatabase(database);
            server->Freeze();
            break;
        case Target::SilentPort:
            connection.SetDatabase(QStringLiteral("127.0.0.1/%1").arg(silent.Port()) + path);
            break;
        case Target::DroppingAddress:
            connection.SetDatabase(dropping.Address() + path);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não respondeu em 2 s")));
            break;
        case Target::ClosedPort:
            // Nobody listens there: connections are refused.
            connection.SetDatabase(QStringLiteral("127.0.0.1/%1").arg(test::FreeLoopbackPort()) + path);
            break;
        }
        connection.SetConnectTimeout(timeoutSeconds);

        QElapsedTimer clock;
        clock.start();
        try {
            connection.Connect();
            QFAIL("attached");
        } catch (const DatabaseError &error) {
            QCOMPARE(dynamic_cast<const ServerUnreachable *>(&error) == nullptr, serverReached);
            QVERIFY2(error.Message().contains(QStringLiteral("Unable to complete network request")) || serverReached,
                     qPrintable(error.Message()));
        }
        const qint64 waited = clock.elapsed();
        // Unbounded, the system's connect retries take minutes; a refused
        // connection fails at once, the others wait the time-out out.
        const std::chrono::milliseconds bound = std::chrono::seconds(timeoutSeconds);
        const qint64 least = Target(target) == Target::ClosedPort ? 0 : bound.count();
        QVERIFY2(waited >= least && waited < (bound + kLoadAllowance).count(),
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(waited)));
        QCOMPARE(connection.AttachAttempts(), serverReached ? 1 : 0);
    }

    // Attaches to an address found silent fail at once for a time-out's
    // length: a start-up that attaches three times waits once.
    void silentAddressIsNotWaitedForTwice()
    {
        test::DroppingAddress dropping;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não respondeu em 3 s")));
        Connection main, handheld;
        for (Connection *connection : {&main, &handheld}) {
            connection->SetDatabase(dropping.Address() + QStringLiteral(":/nenhum.fdb"));
            connection->SetConnectTimeout(3);
        }
        QVERIFY_THROWS_EXCEPTION(ServerUnreachable, main.Connect());
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(ServerUnreachable, handheld.Connect());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestStatementWatchdog)
#include "test_statement_watchdog.moc"
