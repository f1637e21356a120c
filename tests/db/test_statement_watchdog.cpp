// Calls on a server that does not answer: the watchdog cancels a call to a
// frozen (SIGSTOP) private server after its limit, the connection then
// re-attaches; an attach to a frozen server or to a port that accepts but
// never answers gives up after the connect time-out. Each returns once its
// bound has passed and before the bound plus what a loaded machine may add.
#include "db/database_error.h"
#include "db/database_event.h"
#include "db/sql_script.h"
#include "db/statement_watchdog.h"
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
        Connection connection;
        connection.SetDatabase(database);
        connection.Connect();
        DatabaseEvent event(connection, "VANTRO_PEDIDO", [](DatabaseEvent::Notice) {});
        const StatementWatchdog watchdog(connection, limit);
        server->Freeze();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("waited more than 1000 ms for the server: cancelled")));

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

        QVERIFY2(waited >= limit.count() && waited < (limit + kLoadAllowance).count(),
                 qPrintable(QStringLiteral("returned after %1 ms").arg(waited)));
        QVERIFY(!connection.Alive());
        connection.Reconnect();
        QCOMPARE(TestDatabases::Rows(connection, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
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
        QTest::failOnWarning(QRegularExpression(QStringLiteral("waited more than")));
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
        QTest::addColumn<bool>("frozenServer");
        QTest::addRow("frozen server") << true;
        QTest::addRow("port that never answers") << false;
    }
    void attachGivesUp()
    {
        QFETCH(bool, frozenServer);
        const int timeoutSeconds = 2;
        SilentPort silent;
        Connection connection;
        connection.SetDatabase(frozenServer ? database : QStringLiteral("127.0.0.1/%1:/nenhum.fdb").arg(silent.Port()));
        connection.SetConnectTimeout(timeoutSeconds);
        if (frozenServer)
            server->Freeze();

        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.Connect());
        const qint64 waited = clock.elapsed();

        const std::chrono::milliseconds bound = std::chrono::seconds(timeoutSeconds);
        QVERIFY2(waited >= bound.count() && waited < (bound + kLoadAllowance).count(),
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(waited)));
    }
};

QTEST_GUILESS_MAIN(TestStatementWatchdog)
#include "test_statement_watchdog.moc"
