// The main database on a server of one Firebird release and the handheld
// database on a server of another (scripts/compat-check.sh: Debian 13's 4.0
// beside Debian 12's 3.0, named by VANTRO_OTHER_FIREBIRD): each server's login
// and wire encryption as our client meets them, one two-phase transaction over
// both, recovery of what a server's death between the phases leaves in limbo,
// events, and the connect time-out of a frozen server.
#include "config/regional.h"
#include "db/database_error.h"
#include "db/database_event.h"
#include "db/datasets.h"
#include "db/limbo_recovery.h"
#include "db/sql_script.h"
#include "db/two_phase_transaction.h"
#include "db/wakeup_trigger.h"
#include "testkit/private_firebird.h"
#include "testkit/test_databases.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

using namespace vantro;
using namespace std::chrono_literals;
using test::PrivateFirebird;
using test::TestDatabases;

namespace {

// Runs a count over the given table and condition and returns the single value as text, for
// example "1", or an empty string if no row came back.
QString Count(Connection &connection, const QString &rows)
{
    return TestDatabases::Rows(connection, QStringLiteral("select count(*) from ") + rows).value(0);
}

// What the client library's event thread reported, waited for here.
class Heard {
public:
    DatabaseEvent::Listener Listener()
    {
        // Runs on the client library's event thread and keeps only the latest notice, so a notice
        // not yet taken is overwritten. It captures this, so the Heard must outlive the event
        // holding the listener; in eventsOfTheHandheldServer, wakeup is declared after heard and
        // so is destroyed first.
        return [this](DatabaseEvent::Notice notice) {
            std::lock_guard lock(mutex_);
            notice_ = notice;
            changed_.notify_all();
        };
    }
    std::optional<DatabaseEvent::Notice> Take()
    {
        std::unique_lock lock(mutex_);
        // Waits up to ten seconds for a notice. exchange hands it back and empties the slot, so
        // the next Take waits for a new one; on timeout it returns nullopt, which fails the
        // caller's comparison with a Notice.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return notice_.has_value(); });
        return std::exchange(notice_, std::nullopt);
    }

private:
    // The mutex guards notice_ between the event thread that writes it and the test thread that
    // takes it.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<DatabaseEvent::Notice> notice_;
};

} // namespace

class TestMixedServers : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateFirebird> mainServer;
    std::unique_ptr<PrivateFirebird> handheldServer;
    QString mainDatabase, handheldDatabase;
    Datasets datasets; // Logon on the main server, LogonP on the handheld one
    // Each test takes fresh ids from this counter, so rows left in the shared databases by earlier
    // tests never match a later test's count.
    int ids = 0;

    PrivateFirebird &Server(const QString &which)
    {
        // Any name other than "main" picks the handheld server.
        return which == QLatin1String("main") ? *mainServer : *handheldServer;
    }
    Connection &Link(const QString &which) { return which == QLatin1String("main") ? datasets.Logon : datasets.LogonP; }
    static QString Version(Connection &connection)
    {
        return TestDatabases::Rows(connection,
                                   QStringLiteral(
                                       "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"))
            .value(0);
    }

private slots:
    void initTestCase()
    {
        // An empty answer means no second Firebird release is installed, so the whole case is
        // skipped rather than failed.
        const QString other = PrivateFirebird::OtherSystem();
        if (other.isEmpty())
            QSKIP("VANTRO_OTHER_FIREBIRD names no system with another Firebird release: scripts/compat-check.sh "
                  "runs this test on Debian 13 with Debian 12's Firebird 3.0 beside");
        // newTypesReadAsBefore expects day/month/year dates and "1,5" with a decimal comma, which
        // matches this setting.
        Regional::Override(QStringLiteral("pt_BR"));
        mainServer = std::make_unique<PrivateFirebird>();
        // The handheld server runs in SuperClassic mode on the other system's Firebird release,
        // while the main server uses the defaults.
        handheldServer = std::make_unique<PrivateFirebird>(QStringLiteral("SuperClassic"), other);
        mainDatabase = mainServer->Address() + QLatin1Char(':') + mainServer->DatabaseFolder() + "/main.fdb";
        handheldDatabase = handheldServer->Address() + QLatin1Char(':') + handheldServer->DatabaseFolder()
                           + "/handheld.fdb";
        CreateDatabase(mainDatabase, TestDatabases::Fixture(QStringLiteral("main.sql")));
        CreateDatabase(handheldDatabase, TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        datasets.Logon.SetDatabase(mainDatabase);
        datasets.LogonP.SetDatabase(handheldDatabase);
        // The trigger is made here, before any test, on the datasets' connections, which
        // eventsOfTheHandheldServer then writes through.
        MakeWakeupTrigger(datasets);
        // Only the first character of each engine version is compared, so setup fails when both
        // servers share a major release such as 3 and 3.
        QVERIFY2(Version(datasets.Logon).front() != Version(datasets.LogonP).front(),
                 qPrintable(Version(datasets.Logon) + " and " + Version(datasets.LogonP)));
    }

    // Firebird 4 logs in with Srp256 and requires wire encryption by default.
    void loginAndWireEncryption_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("main") << "main";
        QTest::newRow("handheld") << "handheld";
    }
    void loginAndWireEncryption()
    {
        QFETCH(QString, which);
        // Rows joins a row's columns with '|', so seen reads like "Srp256|TRUE".
        const QString seen = TestDatabases::Rows(Link(which),
                                                 QStringLiteral("select mon$auth_method, rdb$get_context('SYSTEM', "
                                                                "'WIRE_ENCRYPTED') from mon$attachments where "
                                                                "mon$attachment_id = current_connection"))
                                 .value(0);
        // A Firebird 3 server may log in with Srp or Srp256 and a later one only with Srp256; in
        // both cases the wire must be encrypted.
        const QString expected = Version(Link(which)).startsWith(QLatin1Char('3')) ? "^Srp(256)?\\|TRUE$"
                                                                                   : "^Srp256\\|TRUE$";
        QVERIFY2(QRegularExpression(expected).match(seen).hasMatch(), qPrintable(seen));
    }

    // Firebird 4 types a client asks to have sent as Firebird 3's: the
    // session's time, with a time zone, and sums of NUMERIC(18), 128 bits.
    void newTypesReadAsBefore_data() { loginAndWireEncryption_data(); }
    void newTypesReadAsBefore()
    {
        QFETCH(QString, which);
        const QString seen = TestDatabases::Rows(Link(which),
                                                 QStringLiteral("select current_timestamp, current_time, "
                                                                "sum(cast(1.5 as numeric(18, 2))) from rdb$database"))
                                 .value(0);
        // The anchored pattern wants a day/month/year date, a time with no time-zone part, and the
        // sum of 1.50 printed as "1,5"; a zone suffix or a wider number would fail it.
        const QRegularExpression expected(
            QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\|\\d\\d:\\d\\d:\\d\\d\\|1,5$"));
        QVERIFY2(expected.match(seen).hasMatch(), qPrintable(seen));
    }

    void twoPhaseCommitReachesBoth()
    {
        const int id = ++ids;
        // A single transaction spans both connections, with a 5-second lock timeout on each side.
        TwoPhaseTransaction transaction(datasets.Logon, datasets.LogonP, TransactionOptions().LockTimeout(5s));
        Query(datasets.Logon, transaction, QStringLiteral("Misto"))
            .Run(QStringLiteral("insert into vendedor (codigo, nome) values ('%1', 'ANA')").arg(id));
        Query(datasets.LogonP, transaction, QStringLiteral("Misto"))
            .Run(QStringLiteral("insert into mesa (id, mesa) values (%1, '12')").arg(id));
        // The label's prefix is the one later handed to RecoverLimboTransactions, and the id makes
        // each test's label distinct.
        transaction.Prepare("vantro-misto " + QByteArray::number(id));
        transaction.Commit();
        QCOMPARE(Count(datasets.Logon, QStringLiteral("vendedor where codigo = '%1'").arg(id)), "1");
        QCOMPARE(Count(datasets.LogonP, QStringLiteral("mesa where id = %1").arg(id)), "1");
    }

    // The main database prepares and commits first: its death leaves both
    // halves in limbo (rolled back), the handheld's leaves only that half,
    // whose main half committed (committed too).
    void serverKilledBetweenThePhases_data()
    {
        QTest::addColumn<QString>("killed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("main") << "main" << false;
        QTest::newRow("handheld") << "handheld" << true;
    }
    void serverKilledBetweenThePhases()
    {
        QFETCH(QString, killed);
        QFETCH(bool, kept);
        const int id = ++ids;
        {
            TwoPhaseTransaction transaction(datasets.Logon, datasets.LogonP, TransactionOptions().LockTimeout(5s));
            Query(datasets.Logon, transaction, QStringLiteral("Misto"))
                .Run(QStringLiteral("insert into vendedor (codigo, nome) values ('%1', 'ANA')").arg(id));
            Query(datasets.LogonP, transaction, QStringLiteral("Misto"))
                .Run(QStringLiteral("insert into mesa (id, mesa) values (%1, '12')").arg(id));
            transaction.Prepare("vantro-misto " + QByteArray::number(id));
            // The server dies after both halves are prepared and before Commit, so Commit has to
            // throw and leave what it did not finish in limbo.
            Server(killed).Kill();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, transaction.Commit());
        }
        // The transaction object has already gone out of scope; the server is restarted and both
        // connections are reattached before recovery runs.
        Server(killed).Start();
        datasets.Logon.Reconnect();
        datasets.LogonP.Reconnect();
        const std::vector<LimboOutcome> outcomes = RecoverLimboTransactions(datasets.Logon, datasets.LogonP,
                                                                            "vantro-misto");
        // Killing main leaves two halves in limbo, both rolled back; killing handheld leaves only
        // its half, which is committed because main's half had committed.
        QCOMPARE(outcomes.size(), kept ? 1u : 2u);
        for (const LimboOutcome &outcome : outcomes)
            QCOMPARE(outcome.committed, kept);
        QCOMPARE(Count(datasets.Logon, QStringLiteral("vendedor where codigo = '%1'").arg(id)), kept ? "1" : "0");
        QCOMPARE(Count(datasets.LogonP, QStringLiteral("mesa where id = %1").arg(id)), kept ? "1" : "0");
    }

    // The handheld server's event reaches the relay's registration; the
    // server's death cancels it, and after a restart it fires again.
    void eventsOfTheHandheldServer()
    {
        Connection relay(QStringLiteral("LogonP"));
        relay.SetDatabase(handheldDatabase);
        Heard heard;
        // The event is registered on its own relay connection, separate from the LogonP connection
        // the inserts use, so the notice has to travel through the server.
        DatabaseEvent wakeup(relay, kWakeupEvent, heard.Listener());
        wakeup.Arm();
        TestDatabases::Exec(datasets.LogonP,
                            QStringLiteral("insert into mesa (id, mesa, cozinha) values (%1, '000012', '9')")
                                .arg(++ids));
        QVERIFY(heard.Take() == DatabaseEvent::Notice::Fired);

        // Each Arm registers once. Arming again before the kill means the server's death is
        // reported as Cancelled instead of going unheard.
        wakeup.Arm();
        handheldServer->Kill();
        QVERIFY(heard.Take() == DatabaseEvent::Notice::Cancelled);
        handheldServer->Start();
        // Both connections to the restarted server must reattach before the event is armed again
        // and the next insert runs.
        relay.Reconnect();
        datasets.LogonP.Reconnect();
        wakeup.Arm();
        TestDatabases::Exec(datasets.LogonP,
                            QStringLiteral("insert into mesa (id, mesa, cozinha) values (%1, '000012', '9')")
                                .arg(++ids));
        QVERIFY(heard.Take() == DatabaseEvent::Notice::Fired);
    }

    void frozenServerTimesOut_data() { loginAndWireEncryption_data(); }
    void frozenServerTimesOut()
    {
        QFETCH(QString, which);
        Connection late(QStringLiteral("late"));
        late.SetDatabase(Link(which).Database());
        // With a 2-second connect time-out, the attach has to throw well under the 5-second bound
        // checked below.
        late.SetConnectTimeout(2);
        Server(which).Freeze();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, late.Connect());
        const qint64 waited = clock.elapsed();
        // Thaw runs before the time check, so a late answer does not leave the server frozen for
        // later tests.
        Server(which).Thaw();
        QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
    }
};

QTEST_GUILESS_MAIN(TestMixedServers)
#include "test_mixed_servers.moc"
