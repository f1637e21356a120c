/*
 * Tests how start-up finds the server and attaches both databases. ServerAddress reads the first
 * line of bares/SetupRede.Ini under the installation root. SetDatabaseStrings puts "address:"
 * before each database path when the address is non-empty. ConnectDatabases then attaches both,
 * reporting failures through prompts, a close handler and a DatabaseError. Each test builds its
 * own TestDatabases installation and edits its files before creating StartUp, because StartUp
 * fixes the database strings in its constructor.
 */
#include "config/text.h"
#include "config/text_codec.h"
#include "db/connections.h"
#include "db/database_error.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QFile>
#include <QTest>

using namespace vantro;
using test::TestDatabases;

namespace {

// Overwrites the setup file. A failed QVERIFY returns only from this helper, so the calling test
// keeps running after the failure is recorded.
void WriteSetup(const QString &root, const QByteArray &content)
{
    QFile file(root + QStringLiteral("/bares/SetupRede.Ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The start-up's connection steps on an installation root. Each run of the
// close handler records the messages shown before it.
struct StartUp {
    // The database strings come from the setup file as it is at this moment, so write the file
    // before constructing StartUp.
    explicit StartUp(const QString &rootPath) : root(rootPath)
    {
        SetDatabaseStrings(datasets, root, ServerAddress(root));
    }
    void Connect()
    {
        // Each close-handler run records every message shown so far, joined with no separator.
        ConnectDatabases(datasets, root, ServerAddress(root), prompts,
                         [this] { closeHandlerRuns << prompts.messages.join(QString()); });
    }
    InstallRoot root;
    test::RecordingPrompts prompts;
    QStringList closeHandlerRuns;
    Datasets datasets;
};

} // namespace

class TestConnections : public QObject {
    Q_OBJECT

private slots:
    void serverAddressAndDatabaseStrings_data()
    {
        QTest::addColumn<QByteArray>("setupFile"); // null: no file
        QTest::addColumn<QString>("address");
        QTest::addRow("no file: local server") << QByteArray() << "127.0.0.1";
        QTest::addRow("IPv4 address") << QByteArray("192.168.0.10\r\n") << "192.168.0.10";
        // The rows show that the length is judged after trimming: 7 characters are rejected, 8 are
        // accepted (last row). A name is rejected too. The accepted address keeps its blanks.
        QTest::addRow("7 characters") << QByteArray("1.2.3.4\r\n") << "";
        QTest::addRow("computer name") << QByteArray("servidor01\r\n") << "";
        // Only the first line is read, so the address on the second line is ignored.
        QTest::addRow("empty first line keeps default") << QByteArray("\r\n10.0.0.100\r\n") << "127.0.0.1";
        QTest::addRow("blank first line keeps default") << QByteArray(" \t \r\nservidor\r\n") << "127.0.0.1";
        QTest::addRow("leading blank kept") << QByteArray(" 192.168.0.10\r\n") << " 192.168.0.10";
        QTest::addRow("8 characters after trimming") << QByteArray("  1.2.3.45 \r\n") << "  1.2.3.45 ";
    }
    void serverAddressAndDatabaseStrings()
    {
        QFETCH(QByteArray, setupFile);
        QFETCH(QString, address);
        TestDatabases db;
        if (setupFile.isNull())
            QFile::remove(db.Root() + QStringLiteral("/bares/SetupRede.Ini")); // the test installation names its server
        else
            WriteSetup(db.Root(), setupFile);
        const InstallRoot root(db.Root());
        QCOMPARE(ServerAddress(root), address);

        Datasets datasets;
        SetDatabaseStrings(datasets, root, ServerAddress(root));
        const QString prefix = address.isEmpty() ? QString() : address + QLatin1Char(':');
        QCOMPARE(datasets.Logon.Database(), prefix + db.MainPath());
        QCOMPARE(datasets.LogonP.Database(), prefix + db.HandheldPath());
    }

    void databasePathsFollowTheFilesCase()
    {
        TestDatabases db;
        // The file is renamed to mixed case, and MainDatabasePath must return the name with the
        // case found on disk.
        QVERIFY(QFile::rename(db.MainPath(), db.Root() + QStringLiteral("/bares/qorvVantro26.fdb")));
        QCOMPARE(MainDatabasePath(InstallRoot(db.Root())), db.Root() + QStringLiteral("/bares/qorvVantro26.fdb"));
    }

    void serverReachedWithoutMessages()
    {
        TestDatabases db;
        StartUp startUp(db.Root());
        startUp.Connect();
        QVERIFY(startUp.datasets.Logon.Connected());
        QVERIFY(startUp.datasets.LogonP.Connected());
        QCOMPARE(startUp.prompts.messages, QStringList());
        QCOMPARE(startUp.closeHandlerRuns, QStringList());
    }

    // An address without a port: the client library's configured port,
    // which the reachability check before the attach asks too.
    void addressWithoutPortUsesTheClientsPort()
    {
        TestDatabases db;
        WriteSetup(db.Root(), "127.0.0.1\r\n");
        StartUp startUp(db.Root());
        startUp.Connect();
        // With no port in the file, the database string has only "address:" before the path.
        QCOMPARE(startUp.datasets.LogonP.Database(), QStringLiteral("127.0.0.1:") + db.HandheldPath());
        QVERIFY(startUp.datasets.LogonP.Connected());
        QCOMPARE(startUp.prompts.messages, QStringList());
    }

    // The message names the database, the address and the server's own
    // reason. The main database falls back to its local path; the handheld
    // one has no fallback and ends with the client's text; a fallback that
    // fails too still names the server's reason first.
    void failedServerIsNamedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("setup"); // SetupRede.Ini; empty: the test's server
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("withoutLocalMain");
        QTest::addColumn<QString>("reason");
        const QString down = QStringLiteral("Unable to complete network request");
        const QString refused = QStringLiteral("Your user name and password are not defined");
        // This address points at a server that does not answer.
        QTest::addRow("server down") << QByteArray("127.0.0.1/3099\r\n") << "qelvorint" << false << down;
        QTest::addRow("wrong password on a reachable server") << QByteArray() << "errada" << false << refused;
        QTest::addRow("server down, no local main database")
            << QByteArray("127.0.0.1/3099\r\n") << "qelvorint" << true << down;
    }
    void failedServerIsNamedWithItsReason()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, password);
        QFETCH(bool, withoutLocalMain);
        QFETCH(QString, reason);
        TestDatabases db;
        if (!setup.isEmpty())
            WriteSetup(db.Root(), setup);
        if (withoutLocalMain)
            QVERIFY(QFile::remove(db.MainPath()));
        StartUp startUp(db.Root());
        SetDatabaseLogin(startUp.datasets, {QStringLiteral("SYSDBA"), password});
        // The message names the trimmed address.
        const QString address = Trimmed(ServerAddress(InstallRoot(db.Root())));
        const QString failure = QStringLiteral("QORVVANTRO26.FDB no servidor %1: %2").arg(address, reason);
        try {
            startUp.Connect();
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
            // When the local fallback also fails, the message still opens with the server failure
            // and then adds the local-path part.
            if (withoutLocalMain)
                QVERIFY2(e.Message().startsWith(failure) && e.Message().contains(QStringLiteral("\nCaminho local ")),
                         qPrintable(e.Message()));
        }
        // A failed start runs the close handler exactly once. The messages shown before it begin
        // with the connection heading and then the failure text.
        QCOMPARE(startUp.closeHandlerRuns.size(), 1);
        QVERIFY2(startUp.closeHandlerRuns[0].startsWith(QStringLiteral(" Erro ao Conectar servidor...\n") + failure),
                 qPrintable(startUp.closeHandlerRuns[0]));
        // After the failure, the main database string holds the local path, even when that file
        // was removed.
        QCOMPARE(startUp.datasets.Logon.Database(), db.MainPath());
        QVERIFY(!startUp.datasets.LogonP.Connected());
    }

    void noServerAddressOpensLocalPathsQuietly()
    {
        TestDatabases db;
        // "servidor" is not taken as an address, so both databases open by local path with no
        // messages.
        WriteSetup(db.Root(), "servidor\r\n");
        StartUp local(db.Root());
        local.Connect();
        QVERIFY(local.datasets.Logon.Connected() && local.datasets.LogonP.Connected());

        QVERIFY(QFile::remove(db.HandheldPath()));
        StartUp missing(db.Root());
        // A missing handheld file fails only through the exception. The main database stays
        // connected, and no message is shown and no close handler runs.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, missing.Connect());
        QVERIFY(missing.datasets.Logon.Connected());
        QCOMPARE(missing.prompts.messages, QStringList());
        QCOMPARE(missing.closeHandlerRuns, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConnections)
#include "test_connections.moc"
