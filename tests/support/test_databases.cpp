/*
 * Builds throwaway Firebird databases for the tests. On first use in each test program, the
 * fixture SQL scripts create a main and a handheld template in a shared temporary folder; every
 * TestDatabases instance then copies both templates into the "bares" folder of its own temporary
 * folder. It hands each folder and file to the firebird user, points the two connections of
 * datasets at the copies (Logon at main, LogonP at handheld), connects them and, if asked, runs
 * the schema upgrade. Exec and Rows run ad-hoc SQL on either connection.
 */
#include "tests/support/test_databases.h"

#include "db/schema_upgrade.h"
#include "db/sql_script.h"

#include <QDir>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace vantro::test {

namespace {

// Prefixed to a file path to form the connection string, so the local server opens the file by its
// path.
const QString kServer = QStringLiteral("127.0.0.1:");

// Building from the scripts takes about a second, so each test program builds
// the fixtures once and every instance copies the files.
QString Templates()
{
    static QTemporaryDir folder;
    // Static initialisation runs the lambda on the first call only; later calls reuse the built
    // files, which stay until the program exits.
    static const bool built = [] {
        TestDatabases::GiveToServer(folder.path());
        CreateDatabase(kServer + folder.path() + QStringLiteral("/main.fdb"), TestDatabases::Fixture(QStringLiteral("main.sql")));
        CreateDatabase(kServer + folder.path() + QStringLiteral("/handheld.fdb"), TestDatabases::Fixture(QStringLiteral("handheld.sql")));
        return true;
    }();
    Q_UNUSED(built);
    return folder.path();
}

void CopyTemplate(const QString &name, const QString &path)
{
    // QFile::copy does not overwrite an existing file, so each target path must be new; every
    // instance's fresh folder ensures that.
    if (!QFile::copy(Templates() + QLatin1Char('/') + name, path))
        throw std::runtime_error("cannot copy the test database to " + path.toStdString());
    // The copy belongs to the user running the tests, so it is handed to the server again.
    TestDatabases::GiveToServer(path);
}

} // namespace

TestDatabases::TestDatabases(Schema schema)
{
    if (!folder_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test databases");
    // Both folder levels are handed over, not only the files inside them.
    QDir(folder_.path()).mkpath(QStringLiteral("bares"));
    GiveToServer(folder_.path());
    GiveToServer(folder_.path() + QStringLiteral("/bares"));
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

QString TestDatabases::Root() const { return folder_.path(); }
QString TestDatabases::MainPath() const { return folder_.path() + QStringLiteral("/bares/QORVVANTRO26.FDB"); }
QString TestDatabases::HandheldPath() const { return folder_.path() + QStringLiteral("/bares/QORVPALMS.FDB"); }
QString TestDatabases::MainDatabase() const { return kServer + MainPath(); }
QString TestDatabases::HandheldDatabase() const { return kServer + HandheldPath(); }

QString TestDatabases::Fixture(const QString &fileName)
{
    return QStringLiteral(VANTRO_SCHEMA_DIR "/") + fileName;
}

void TestDatabases::GiveToServer(const QString &path)
{
    // Fails when the firebird user does not exist, or when chown is refused because the process is
    // not root.
    const passwd *firebird = getpwnam("firebird");
    if (!firebird || chown(QFile::encodeName(path).constData(), firebird->pw_uid, firebird->pw_gid) != 0)
        throw std::runtime_error("cannot hand " + path.toStdString() + " to user firebird (run the tests as root)");
}

void TestDatabases::Exec(Connection &connection, const QString &sql)
{
    Query query(connection, QStringLiteral("Exec"));
    query.SetSql(sql);
    query.Execute();
}

QStringList TestDatabases::Rows(Connection &connection, const QString &sql)
{
    Query query(connection, QStringLiteral("Rows"));
    query.SetSql(sql);
    query.Open();
    QStringList rows;
    // Each row becomes its fields' text joined by '|'. For example, a row of 1 and 'x' gives
    // "1|x", and an empty result gives an empty list.
    for (; !query.Eof(); query.Next()) {
        QStringList fields;
        for (const QString &name : query.FieldNames())
            fields << query.FieldByName(name).AsText();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace vantro::test
