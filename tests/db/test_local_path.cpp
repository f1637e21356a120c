// A plain path (no server in the database string) opens the file through the
// Firebird server of this machine while one runs, never with a second engine
// beside it; in-process only while none runs.
#include "db/connection.h"
#include "db/sql_script.h"
#include "testkit/private_firebird.h"
#include "testkit/test_databases.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace vantro;
using test::PrivateFirebird;
using test::TestDatabases;

namespace {

// The attachment's own view of itself: how it arrived and which process serves it.
QStringList Origin(Connection &connection)
{
    return TestDatabases::Rows(connection,
                               QStringLiteral("select mon$remote_protocol, mon$server_pid from "
                                              "mon$attachments where mon$attachment_id = current_connection"));
}

} // namespace

class TestLocalPath : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(locks_.isValid());
        server_ = std::make_unique<PrivateFirebird>(QStringLiteral("SuperClassic"));
        // The client reads the server's firebird.conf, so the server's port is
        // the one a plain path is tried on, and an in-process engine would
        // share the file as SuperClassic does. That engine has a lock folder
        // of its own, as beside a server run by another user: two engines on
        // the file would not see each other.
        qputenv("FIREBIRD", QFile::encodeName(server_->ConfigFolder()));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(locks_.path()));
        path_ = server_->DatabaseFolder() + QStringLiteral("/QORVPALMS.FDB");
        CreateDatabase(Served(), TestDatabases::Fixture(QStringLiteral("handheld.sql")));
    }

    void plainPathGoesThroughTheRunningServer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addRow("Super") << "Super";               // would refuse a second engine
        QTest::addRow("SuperClassic") << "SuperClassic"; // would let one in unaware
    }
    void plainPathGoesThroughTheRunningServer()
    {
        QFETCH(QString, mode);
        server_->Kill();
        server_->SetMode(mode);
        server_->Start();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^LogonP abre %1 pelo servidor Firebird "
                                                                          "desta máquina em 127\\.0\\.0\\.1/%2$")
                                                               .arg(QRegularExpression::escape(path_))
                                                               .arg(server_->Port())));
        Connection program(QStringLiteral("LogonP"));
        program.SetDatabase(path_);
        program.Connect();
        QCOMPARE(program.Database(), path_);
        QCOMPARE(Origin(program), QStringList{QStringLiteral("TCPv4|%1").arg(server_->Pid())});
        // The handheld application's attachment comes second, through the
        // server; an in-process engine holding the file would refuse it, or
        // let it in unaware.
        Connection phone(QStringLiteral("phone"));
        phone.SetDatabase(Served());
        phone.Connect();

        // One engine: what either side writes, the other sees at once.
        TestDatabases::Exec(program, QStringLiteral("insert into mesa (id, nomep) values (1, '%1')").arg(mode));
        QCOMPARE(TestDatabases::Rows(phone, QStringLiteral("select nomep from mesa where id = 1")), QStringList{mode});
        TestDatabases::Exec(phone, QStringLiteral("delete from mesa"));
        QCOMPARE(TestDatabases::Rows(program, QStringLiteral("select count(*) from mesa")), QStringList{"0"});
    }

    // Last: the in-process engine stays loaded.
    void plainPathOpensInProcessWhenNoServerRuns()
    {
        server_->Stop();
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^LogonP abre %1 no próprio processo: nenhum servidor "
                                                               "Firebird em 127\\.0\\.0\\.1/%2$")
                                                    .arg(QRegularExpression::escape(path_))
                                                    .arg(server_->Port())));
        Connection program(QStringLiteral("LogonP"));
        program.SetDatabase(path_);
        program.Connect();
        QCOMPARE(Origin(program), QStringList{QStringLiteral("|%1").arg(getpid())});
    }

private:
    QString Served() const { return server_->Address() + QLatin1Char(':') + path_; }

    QTemporaryDir locks_;
    std::unique_ptr<PrivateFirebird> server_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestLocalPath)
#include "test_local_path.moc"
