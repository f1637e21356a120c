/*
 * Gives each test its own pair of Firebird databases under a temporary installation folder, served
 * by one private server per process. The server starts on first use. The fixture databases are
 * built once from the schema SQL scripts into a process-wide folder, and each TestDatabases
 * instance copies them, writes the installation's network setup file and connects both datasets.
 * Optionally it then upgrades the schema. Exec and Rows run one-off autocommit statements for
 * assertions.
 */
#include "testkit/test_databases.h"

#include "db/sql_script.h"
#include "testkit/free_port.h"
#include "upgrade/schema_upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

namespace vantro::test {

namespace {

QString ServerPrefix()
{
    // Prepended to a file path to form a server connection string, "<address>:<path>".
    return TestDatabases::Server().Address() + QLatin1Char(':');
}

// Building from the scripts takes about a second, so each test program builds
// the fixtures once and every instance copies the files.
QString Templates()
{
    static QTemporaryDir folder;
    // The lambda runs once per process, on first call. The static folder holds the built files
    // until exit, and every later call returns its path.
    static const bool built = [] {
        CreateDatabase(ServerPrefix() + folder.path() + QStringLiteral("/main.fdb"),
                       TestDatabases::Fixture(QStringLiteral("main.sql")));
        CreateDatabase(ServerPrefix() + folder.path() + QStringLiteral("/handheld.fdb"),
                       TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        return true;
    }();
    Q_UNUSED(built);
    return folder.path();
}

void CopyTemplate(const QString &name, const QString &path)
{
    // QFile::copy does not overwrite an existing target, so each path can only be filled once; the
    // per-instance folder is empty when this runs.
    if (!QFile::copy(Templates() + QLatin1Char('/') + name, path))
        throw std::runtime_error("cannot copy the test database to " + path.toStdString());
}

} // namespace

PrivateFirebird &TestDatabases::Server()
{
    // Created on first call and freed by a Qt post routine when the application object is
    // destroyed. The environment variables are set here, before any embedded access in this
    // process reads them.
    static PrivateFirebird *server = [] {
        auto *started = new PrivateFirebird;
        // Embedded access in this process shares the server's configuration and locks.
        qputenv("FIREBIRD", QFile::encodeName(started->ConfigFolder()));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(started->LockFolder()));
        qAddPostRoutine([] { delete server; });
        return started;
    }();
    return *server;
}

QProcessEnvironment TestDatabases::ClientEnvironment()
{
    // Starts from this process's environment and adds the server credentials, so a child process
    // can log in without its own settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("qelvorint"));
    return environment;
}

// The order matters: the setup file and the database copies must exist before the connections
// open, and the schema upgrade needs both connections open.
TestDatabases::TestDatabases(Schema schema)
{
    if (!folder_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test databases");
    QDir(folder_.path()).mkpath(QStringLiteral("bares"));
    UseFreeMonitorPort(folder_.path());
    // The program started on Root() finds the server as an installation does.
    QFile setup(folder_.path() + QStringLiteral("/bares/SetupRede.Ini"));
    // One line holding the server address, ended by CRLF. A failed open or write aborts
    // construction.
    if (!setup.open(QIODevice::WriteOnly) || setup.write(Server().Address().toLatin1() + "\r\n") < 0)
        throw std::runtime_error("cannot write SetupRede.Ini of the test installation");
    setup.close();
    CopyTemplate(QStringLiteral("main.fdb"), MainPath());
    CopyTemplate(QStringLiteral("handheld.fdb"), HandheldPath());
    datasets.Logon.SetDatabase(MainDatabase());
    datasets.LogonP.SetDatabase(HandheldDatabase());
    datasets.Logon.Connect();
    datasets.LogonP.Connect();
    if (schema == Schema::Upgraded)
        RunSchemaUpgrade(datasets, 0);
}

TestDatabases::~TestDatabases() = default;

QString TestDatabases::Root() const
{
    return folder_.path();
}
QString TestDatabases::MainPath() const
{
    return folder_.path() + QStringLiteral("/bares/QORVVANTRO26.FDB");
}
QString TestDatabases::HandheldPath() const
{
    return folder_.path() + QStringLiteral("/bares/QORVPALMS.FDB");
}
QString TestDatabases::MainDatabase() const
{
    return ServerPrefix() + MainPath();
}
QString TestDatabases::HandheldDatabase() const
{
    return ServerPrefix() + HandheldPath();
}

QString TestDatabases::Fixture(const QString &fileName)
{
    return QStringLiteral(VANTRO_SCHEMA_DIR "/") + fileName;
}

void TestDatabases::Exec(Connection &connection, const QString &sql)
{
    Query query(connection, Autocommit, QStringLiteral("Exec"));
    query.SetSql(sql);
    query.Execute();
}

// Each row becomes its fields' text joined by '|', in the query's field order; for example, two
// fields give "1|abc".
QStringList TestDatabases::Rows(Connection &connection, const QString &sql)
{
    Query query(connection, Autocommit, QStringLiteral("Rows"));
    query.SetSql(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList fields;
        for (const QString &name : query.FieldNames())
            fields << query.FieldByName(name).AsText();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace vantro::test
