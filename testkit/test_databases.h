#pragma once
// Throwaway main and handheld databases on the test process's own Firebird
// server (Server(), started on first use), built from the fixtures
// db/schema/main.sql and db/schema/handheld.sql.
//
//   vantro::test::TestDatabases db;                 // fresh files, connected
//   TestDatabases::Exec(db.datasets.LogonP, "insert into mesa (id, mesa, cozinha) values ('1', '12', '9')");
//   QStringList rows = TestDatabases::Rows(db.datasets.LogonP, "select * from mesa");
//
// The files sit in a fresh temporary installation root, as
// Root()/bares/QORVVANTRO26.FDB and Root()/bares/QORVPALMS.FDB, so
// InstallRoot(db.Root()) finds them as the program does; Root()/bares/SetupRede.Ini
// names the server. The destructor disconnects and removes everything.
//
// The fixtures hold: main EMPRESA (NOME, SCC4, SCC5; no rows), CABMESA,
// VENDEDOR, MESA (without IMPRESSORA), COZINHA2, GERAID (one row), generators
// MESA and COZINHA2; handheld MESA and COMPLEMENTO. With Schema::Upgraded the
// start-up schema upgrade has run too (SCC4 = 0): handheld FECHAR, CONFIG,
// PROMOCAO, GERAID and main MESA.IMPRESSORA exist.
#include "db/datasets.h"
#include "testkit/private_firebird.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace vantro::test {

class TestDatabases {
public:
    enum class Schema { AsCreated, Upgraded };
    explicit TestDatabases(Schema schema = Schema::AsCreated);
    ~TestDatabases();
    TestDatabases(const TestDatabases &) = delete;
    TestDatabases &operator=(const TestDatabases &) = delete;

    QString Root() const;             // the installation root
    QString MainPath() const;         // local path of the main database
    QString HandheldPath() const;     // local path of the handheld database
    QString MainDatabase() const;     // "127.0.0.1/PORT:" + MainPath()
    QString HandheldDatabase() const; // "127.0.0.1/PORT:" + HandheldPath()

    // The test process's Firebird server, in SuperClassic mode, started on
    // first use and stopped at exit. From then on FIREBIRD and FIREBIRD_LOCK
    // point at its folders, so embedded access in this process shares its
    // locks; call it before anything else opens a database.
    static PrivateFirebird &Server();
    // The environment for Firebird's command-line tools: the login travels in
    // ISC_USER / ISC_PASSWORD, never on a command line.
    static QProcessEnvironment ClientEnvironment();

    // Path of a fixture script in db/schema ("main.sql", "handheld.sql").
    static QString Fixture(const QString &fileName);
    // Runs one statement on the connection and commits it.
    static void Exec(Connection &connection, const QString &sql);
    // The rows of a select, each row's fields as text joined with "|".
    static QStringList Rows(Connection &connection, const QString &sql);

private:
    QTemporaryDir folder_; // declared first: removed after the connections close

public:
    // Logon on MainDatabase(), LogonP on HandheldDatabase(), both connected.
    Datasets datasets;
};

} // namespace vantro::test
