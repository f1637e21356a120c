/*
 * Exercises the database layer against live test databases under pt_BR regional settings. It
 * checks how Query fields convert values, and how Windows-1252 text written by a separate isql
 * process reads back and is written back. It also covers how queries open, navigate and close, how
 * statements are bound to a two-phase transaction, autocommit, waiting on another client's row
 * lock, editing a single-row table, and the text of failed connections and statements. The helpers
 * feed isql a script, read the first row of a result, and build the byte range used for the round
 * trip.
 */
#include "config/regional.h"
#include "config/text_codec.h"
#include "db/database_error.h"
#include "db/sql_text.h"
#include "db/two_phase_transaction.h"
#include "testkit/run_and_wait.h"
#include "testkit/test_databases.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vantro;
using test::TestDatabases;
using test::WaitFor;

namespace {

// What another client stores: isql running a script file of Windows-1252 bytes.
void RunIsql(const QString &database, const QByteArray &script)
{
    // The script goes into a temporary file and is closed before isql starts, so every byte is on
    // disk when isql reads it; QTemporaryFile removes the file when it leaves scope.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(script);
    file.close();
    QProcess isql;
    isql.setProcessEnvironment(TestDatabases::ClientEnvironment());
    // -q keeps isql from printing its banner and prompts, and -i makes it run the file instead of
    // reading standard input.
    isql.start(QStringLiteral("isql-fb"), {"-q", "-i", file.fileName(), database});
    QVERIFY(isql.waitForFinished(30000));
    QCOMPARE(isql.exitCode(), 0);
    // The exit code alone is not relied on: any text on standard error also fails the helper.
    QVERIFY2(isql.readAllStandardError().isEmpty(), "isql reported an error");
}

// Returns the first row as TestDatabases::Rows formats it, with columns joined by "|" as the
// expectations elsewhere show, or an empty string when there is no row, because
// QStringList::value(0) falls back to a default.
QString Single(Connection &connection, const QString &sql)
{
    const QStringList rows = TestDatabases::Rows(connection, sql);
    return rows.value(0);
}

// Every byte a Windows-1252 text can hold, from the blank upwards.
QByteArray AllTextBytes()
{
    // The prefix reads "Pão d'água " in Windows-1252: 11 bytes. The loop adds 0x20 to 0xff,
    // another 224, for 235 bytes in all, which fits varchar(300). An apostrophe appears twice,
    // once in the prefix and once as 0x27.
    QByteArray bytes = "P\xe3o d'\xe1gua ";
    // The counter is an int, so the inclusive bound 0xff ends the loop instead of wrapping as a
    // char would. Control bytes below the blank are left out.
    for (int b = 0x20; b <= 0xff; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

// Each private slot is one QTest case. db_ supplies the datasets: Logon opens the main database
// with character set WIN1252, and LogonP opens the handheld database with character set NONE.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Runs before the data functions, so expected texts use a comma as the decimal separator and
    // day/month/year dates.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // Each row gives a select expression, its AsText, and its AsFloat and AsInteger results.
    // Worked cases: numeric 1.50 reads as "1,5" and rounds to integer 2, -0.05 rounds to 0, the
    // sum 3.75 to 4, and null reads as empty text with zero numbers.
    void valuesReadAsTheDatasetsRead_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("asFloat"); // invalid: raises
        QTest::addColumn<QVariant>("asInteger");
        // A default QVariant is invalid, which the test function takes to mean the conversion must
        // raise DatabaseError.
        auto raises = QVariant();
        QTest::addRow("integer") << "cast(42 as integer)"
                                 << "42" << QVariant(42.0) << QVariant(42LL);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so AsFloat gives the nearest
        // double 9007199254740992 while AsInteger keeps the exact value.
        QTest::addRow("bigint beyond double")
            << "cast(9007199254740993 as bigint)"
            << "9007199254740993" << QVariant(9007199254740992.0) << QVariant(9007199254740993LL);
        QTest::addRow("numeric whole") << "cast('4.000' as numeric(18,3))"
                                       << "4" << QVariant(4.0) << QVariant(4LL);
        QTest::addRow("numeric fraction") << "cast('1.50' as numeric(18,2))"
                                          << "1,5" << QVariant(1.5) << QVariant(2LL);
        QTest::addRow("small numeric negative") << "cast('-0.05' as numeric(4,2))"
                                                << "-0,05" << QVariant(-0.05) << QVariant(0LL);
        QTest::addRow("double") << "cast(0.1 as double precision)"
                                << "0,1" << QVariant(0.1) << QVariant(0LL);
        QTest::addRow("float as its decimal") << "cast(1.1 as float)"
                                              << "1,1" << QVariant(1.1) << QVariant(1LL);
        // The fraction .1234 is dropped from the text, and times, dates and timestamps refuse both
        // numeric conversions.
        QTest::addRow("time without fraction") << "cast('20:15:00.1234' as time)"
                                               << "20:15:00" << raises << raises;
        QTest::addRow("date") << "cast('2025-12-10' as date)"
                              << "10/12/2025" << raises << raises;
        QTest::addRow("timestamp") << "cast('2025-12-10 14:03:22' as timestamp)"
                                   << "10/12/2025 14:03:22" << raises << raises;
        // '12,5' parses as a float only because the pt_BR decimal comma is in effect, and text
        // with a fraction is refused as an integer, whereas ' 7' with its leading blank converts
        // both ways.
        QTest::addRow("number text converts") << "cast('12,5' as varchar(10))"
                                              << "12,5" << QVariant(12.5) << raises;
        QTest::addRow("whole number text") << "cast(' 7' as varchar(10))"
                                           << " 7" << QVariant(7.0) << QVariant(7LL);
        QTest::addRow("char without padding") << "cast('ab' as char(5))"
                                              << "ab" << raises << raises;
        QTest::addRow("text blob") << "cast('nota longa' as blob sub_type text)"
                                   << "nota longa" << raises << raises;
        QTest::addRow("null") << "cast(null as numeric(18,2))"
                              << "" << QVariant(0.0) << QVariant(0LL);
        // A sum of NUMERIC(18) is a 128-bit NUMERIC on a Firebird 4 server.
        QTest::addRow("sum of numerics")
            << "(select sum(v) from (select cast('1.50' as numeric(18,2)) v from rdb$database union all "
               "select cast('2.25' as numeric(18,2)) from rdb$database))"
            << "3,75" << QVariant(3.75) << QVariant(4LL);
    }
    void valuesReadAsTheDatasetsRead()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        QFETCH(QVariant, asFloat);
        QFETCH(QVariant, asInteger);
        Query query(db_.datasets.Logon, Autocommit, QStringLiteral("Probe"));
        // rdb$database has a single row, so the query yields exactly one value under the alias
        // valor.
        query.SetSql(QStringLiteral("select %1 as valor from rdb$database").arg(expression));
        query.Open();
        const Field field = query.FieldByName(QStringLiteral("Valor"));
        // The lookup by "Valor" finds the column whose name the server reports in upper case, so
        // FieldByName matches without regard to case.
        QCOMPARE(field.Name(), QStringLiteral("VALOR"));
        QCOMPARE(field.AsText(), text);
        if (asFloat.isValid())
            QCOMPARE(field.AsFloat(), asFloat.toDouble());
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError, field.AsFloat());
        if (asInteger.isValid())
            QCOMPARE(field.AsInteger(), asInteger.toLongLong());
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError, field.AsInteger());
    }

    // A Firebird 4 server's CURRENT_TIMESTAMP carries a time zone; it reads
    // as this machine's local time, as a Firebird 3 server's does.
    void currentTimestampReadsAsLocalTime()
    {
        Query query(db_.datasets.Logon, Autocommit, QStringLiteral("Probe"));
        query.SetSql(QStringLiteral("select current_timestamp as agora from rdb$database"));
        // The window is widened by one second on each side so that clock granularity and rounding
        // of the server timestamp cannot fail the comparison.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        query.Open();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const QVariant now = query.FieldByName(QStringLiteral("Agora")).Raw();
        // Raw() must give a QDateTime, not text or a zoned value, for the range check below to
        // mean anything.
        QCOMPARE(now.typeId(), QMetaType::QDateTime);
        QVERIFY2(now.toDateTime() >= before && now.toDateTime() <= after, qPrintable(now.toDateTime().toString()));
    }

    // Text that another client wrote as Windows-1252 bytes reads back
    // unchanged and is written back byte for byte, in a NONE and a WIN1252
    // database alike.
    void textOfOtherClientsRoundTrips_data()
    {
        QTest::addColumn<bool>("main");
        QTest::addRow("handheld, character set NONE") << false;
        QTest::addRow("main, character set WIN1252") << true;
    }
    void textOfOtherClientsRoundTrips()
    {
        QFETCH(bool, main);
        // The main database is paired with its Logon connection and the handheld database with
        // LogonP, matching the character sets named in the row titles.
        Connection &connection = main ? db_.datasets.Logon : db_.datasets.LogonP;
        const QString database = main ? db_.MainDatabase() : db_.HandheldDatabase();
        const QByteArray bytes = AllTextBytes();
        QByteArray literal = bytes;
        // Both apostrophes in the bytes are doubled so that the isql literal ends where it should.
        literal.replace('\'', "''");
        TestDatabases::Exec(connection, QStringLiteral("create table nota (id integer, txt varchar(300))"));
        // A QByteArray concatenation keeps the script as raw bytes, so isql stores them exactly as
        // another client would, and commits.
        RunIsql(database, "insert into nota (id, txt) values (1, '" + literal + "');\ncommit;\n");

        Query query(connection, Autocommit, QStringLiteral("Nota"));
        query.SetSql(QStringLiteral("select txt from nota where id = 1"));
        query.Open();
        const QString read = query.FieldByName(QStringLiteral("TXT")).AsText();
        QCOMPARE(read, DecodeAnsi(bytes));
        QVERIFY(read.startsWith(QStringLiteral("Pão d'água")));

        // The value read is written back as row 2 through the library's own quoting, which covers
        // the apostrophes again.
        TestDatabases::Exec(connection,
                            QStringLiteral("insert into nota (id, txt) values (2, %1)").arg(QuoteSql(read)));
        // Casting to character set octets compares stored bytes without transliteration. A count
        // of 2 against the hex literal of the original bytes shows that row 1 and row 2 hold
        // identical bytes.
        const QString octets = QStringLiteral("cast(txt as varchar(300) character set octets)");
        const QString hex = QStringLiteral("x'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
        QCOMPARE(Single(connection, QStringLiteral("select count(*) from nota where %1 = %2").arg(octets, hex)),
                 QStringLiteral("2"));
    }

    void queryFollowsTheDatasetRules()
    {
        Connection &main = db_.datasets.Logon;
        TestDatabases::Exec(main, QStringLiteral("insert into vendedor (codigo, nome) values ('7', 'Zé')"));
        TestDatabases::Exec(main, QStringLiteral("insert into vendedor (codigo, nome) values ('3', 'Ana')"));
        Query query(main, Autocommit, QStringLiteral("garçons"));
        query.Add(QStringLiteral("select * from vendedor"));
        query.Add(QStringLiteral("order by codigo"));
        // Lines given to Add are joined with a newline, without a trailing one.
        QCOMPARE(query.Sql(), QStringLiteral("select * from vendedor\norder by codigo"));
        query.Open();
        // The statement counter is read after the first Open, so an unchanged count after the
        // second Open proves it sent nothing.
        const long long statements = main.StatementCount();
        query.Open(); // already open: not run again
        QCOMPARE(main.StatementCount(), statements);
        // Ordering by codigo puts '3' (Ana) before '7' (Zé), which fixes the values the navigation
        // below expects.
        QCOMPARE(query.RecordCount(), 2);
        QCOMPARE(query.FieldNames(), QStringList({"CODIGO", "NOME"}));
        QCOMPARE(query.FieldByName(QStringLiteral("Nome")).AsText(), QStringLiteral("Ana"));
        query.Next();
        QCOMPARE(query.FieldByName(QStringLiteral("nome")).AsText(), QStringLiteral("Zé"));
        query.Next();
        QVERIFY(query.Eof());
        // Past the last row Eof is set and fields read as null instead of raising.
        QVERIFY(query.FieldByName(QStringLiteral("nome")).IsNull());
        query.First();
        QCOMPARE(query.FieldByName(QStringLiteral("codigo")).AsInteger(), 3);
        // An unknown field name raises DatabaseError instead of returning an empty field.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.FieldByName(QStringLiteral("NomeP")));

        // Adding text to an open query closes it. SetSql then replaces the whole text, and a query
        // with no rows is at Eof at once with a RecordCount of 0.
        query.Add(QStringLiteral("rows 0")); // new text closes the query
        QVERIFY(!query.IsOpen());
        query.SetSql(QStringLiteral("select * from vendedor where codigo = '99'"));
        query.Open();
        QVERIFY(query.Eof());
        QCOMPARE(query.RecordCount(), 0);
    }

    // A statement names its transaction: one in the two-phase transaction is
    // undone with it; one that names none while it is open on its
    // connection is refused at once instead of waiting on the rows it
    // holds; one naming it once it ended is refused.
    void statementsNameTheirTransaction()
    {
        Connection &main = db_.datasets.Logon;
        Query outside(main, Autocommit, QStringLiteral("Fora"));
        const QString count = QStringLiteral("select count(*) as N from vendedor where codigo = '77'");
        // Reopens the autocommit query on the same connection and returns its count, so each call
        // runs the statement anew.
        const auto rows = [&] {
            outside.Reopen(count);
            return outside.FieldByName(QStringLiteral("N")).AsInteger();
        };
        // The transaction spans both the main and the handheld connection. The one-second lock
        // timeout bounds any wait should the refusal below not happen.
        TwoPhaseTransaction transaction(main, db_.datasets.LogonP,
                                        TransactionOptions().LockTimeout(std::chrono::seconds(1)));
        Query inside(main, transaction, QStringLiteral("Dentro"));
        inside.Run(QStringLiteral("insert into vendedor (codigo, nome) values ('77', 'DENTRO')"));
        // The statement inside sees its own uncommitted insert.
        inside.Reopen(count);
        QCOMPARE(inside.FieldByName(QStringLiteral("N")).AsInteger(), 1);
        try {
            // The autocommit statement on the connection holding the open transaction must fail at
            // once with a message naming the Logon connection, instead of blocking on the inserted
            // row.
            rows();
            QFAIL("ran outside the open transaction");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.Message().contains(QStringLiteral("fora da transação aberta em Logon")),
                     qPrintable(error.Message()));
        }
        transaction.Rollback();
        // After Rollback, a query still bound to the ended transaction is refused. The outside
        // query then runs and sees no row, because the insert was undone.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, inside.Reopen(count));
        QCOMPARE(rows(), 0);
    }

    // Each statement commits on its own: another attachment sees it at once.
    void everyStatementCommitsByItself()
    {
        // A separate attachment to the handheld database. The marker row is visible to it right
        // after Execute only if Execute committed.
        Connection other(QStringLiteral("Other"));
        other.SetDatabase(db_.HandheldDatabase());
        Query marker(db_.datasets.LogonP, Autocommit, QStringLiteral("erro"));
        marker.SetSql(QStringLiteral("insert into complemento (idmesa, complemento) values ('5', 'sem gelo')"));
        marker.Execute();
        QCOMPARE(Single(other, QStringLiteral("select complemento from complemento where idmesa = '5'")),
                 QStringLiteral("sem gelo"));
    }

    // Another client's uncommitted change to the same row is waited for, not
    // reported as a conflict. The other client says through a sequence (which
    // no transaction hides) that it holds the row; it commits once the
    // monitoring tables show our update running, that is waiting for it.
    void waitsForAnotherClientsLock()
    {
        Connection &handheld = db_.datasets.LogonP;
        TestDatabases::Exec(handheld,
                            QStringLiteral("insert into complemento (idmesa, complemento) values ('7', 'antes')"));
        // A sequence is used as the signal because gen_id changes it outside any transaction, so
        // the other client's still-open transaction cannot hide the increment.
        TestDatabases::Exec(handheld, QStringLiteral("create sequence row_held"));
        QProcess other;
        other.setProcessEnvironment(TestDatabases::ClientEnvironment());
        // Without -i, isql reads statements from standard input, so the update and its transaction
        // stay open until "commit" is written.
        other.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), db_.HandheldDatabase()});
        QVERIFY(other.waitForStarted());
        other.write("update complemento set complemento = 'outro' where idmesa = 7;\n"
                    "select gen_id(row_held, 1) from rdb$database;\n");
        QVERIFY(other.waitForBytesWritten(30000));
        // Once the sequence reads 1, the other client has run its update and holds the row lock;
        // gen_id with step 0 reads the value without changing it.
        QVERIFY(WaitFor(
            [&] { return Single(handheld, QStringLiteral("select gen_id(row_held, 0) from rdb$database")) == "1"; }));

        // Our attachment id lets the monitor find our statement in mon$statements.
        const QString ourAttachment = Single(handheld, QStringLiteral("select current_connection from rdb$database"));
        Query update(handheld, Autocommit, QStringLiteral("erro"));
        update.SetSql(QStringLiteral("update complemento set complemento = 'nosso' where idmesa = 7"));
        // returned is shared with the worker thread and is atomic. failure is written only by the
        // worker and read only after join, which orders the two accesses.
        std::atomic<bool> returned = false;
        QString failure;
        std::jthread ours([&] {
            try {
                update.Execute();
            } catch (const DatabaseError &e) {
                failure = e.Message();
            }
            returned = true;
        });
        // A separate attachment is used for polling, so it does not touch the handheld connection
        // the worker is executing on.
        Connection monitor(QStringLiteral("Monitor"));
        monitor.SetDatabase(db_.HandheldDatabase());
        const QString running =
            QStringLiteral("select count(*) from mon$statements where mon$state = 1 and mon$attachment_id = %1")
                .arg(ourAttachment);
        // Success is our statement showing as active (mon$state 1) while the lock is held. If the
        // update returned first, returnedWhileHeld records that it did not wait.
        const bool waiting = WaitFor([&] { return returned || Single(monitor, running) != "0"; });
        const bool returnedWhileHeld = returned;
        // Committing releases the row, and closing isql's input lets it exit after the commit.
        other.write("commit;\n");
        other.waitForBytesWritten(30000);
        other.closeWriteChannel();
        ours.join();

        QVERIFY(other.waitForFinished(30000));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(waiting && !returnedWhileHeld, "our update did not wait for the other client's lock");
        // Our update runs after the other client's commit, so its value is the one left in the
        // row.
        QCOMPARE(Single(handheld, QStringLiteral("select complemento from complemento where idmesa = 7")),
                 QStringLiteral("nosso"));
    }

    void tableEditsItsOnlyRow()
    {
        // A fresh fixture with the Upgraded schema is built for this test instead of using db_.
        TestDatabases db(TestDatabases::Schema::Upgraded);
        Table &fechar = db.datasets.Fechar;
        fechar.Open();
        QVERIFY(fechar.Eof());
        // Edit on an empty table starts a new row, which Post inserts. The second Edit then
        // updates that same row.
        fechar.Edit(); // empty table: a new row
        fechar.SetField(QStringLiteral("Fechar"), QStringLiteral("S"));
        fechar.Post();
        fechar.Edit();
        // A lone apostrophe checks that the value is quoted when posted and read back unchanged.
        fechar.SetField(QStringLiteral("ABRIR"), QStringLiteral("'"));
        fechar.Post();
        QCOMPARE(TestDatabases::Rows(db.datasets.LogonP, QStringLiteral("select fechar, abrir from fechar")),
                 QStringList({"S|'"}));
        QCOMPARE(fechar.FieldByName(QStringLiteral("abrir")).AsText(), QStringLiteral("'"));
        // After Post the table is no longer in edit, so SetField raises.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 fechar.SetField(QStringLiteral("FECHAR"), QStringLiteral("N"))); // not in edit

        // The row vanished under us: the edit is not silently lost.
        TestDatabases::Exec(db.datasets.LogonP, QStringLiteral("delete from fechar"));
        fechar.Edit();
        fechar.SetField(QStringLiteral("FECHAR"), QStringLiteral("N"));
        // Edit still succeeds on the row the table last read, and the loss is reported only when
        // Post finds nothing to update.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, fechar.Post());
    }

    void failuresCarryTheClientsText_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fragment");
        // The expected fragments are client text: a network failure, a login failure, and the
        // database path itself, with its apostrophe left unescaped.
        const QString path = db_.MainPath();
        const QString missing = db_.Root() + QStringLiteral("/bares/copa d'agua.fdb");
        const QString server = TestDatabases::Server().Address() + QLatin1Char(':');
        QTest::addRow("server down") << "127.0.0.1/3099:" + path << "SYSDBA"
                                     << "qelvorint"
                                     << "Unable to complete network request";
        QTest::addRow("wrong password") << server + path << "SYSDBA"
                                        << "errada"
                                        << "user name and password are not defined";
        QTest::addRow("missing file with an apostrophe") << server + missing << "SYSDBA"
                                                         << "qelvorint"
                                                         << "copa d'agua.fdb";
        QTest::addRow("missing folder, plain path") << "/nao/existe/QORVPALMS.FDB"
                                                    << "SYSDBA"
                                                    << "qelvorint"
                                                    << "/nao/existe/QORVPALMS.FDB";
    }
    // For every failure, the message holds the fragment, the SQL code is nonzero, what() equals
    // Message(), and the connection is left disconnected.
    void failuresCarryTheClientsText()
    {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, fragment);
        Connection connection(QStringLiteral("Logon"));
        connection.SetDatabase(database);
        connection.SetLogin(user, password);
        try {
            connection.Connect();
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.Message().contains(fragment), qPrintable(e.Message()));
            QVERIFY(e.SqlCode() != 0);
            QCOMPARE(QString::fromStdString(e.what()), e.Message());
        }
        QVERIFY(!connection.Connected());
    }

    void statementErrorNamesTheStatement()
    {
        Query query(db_.datasets.Logon, Autocommit, QStringLiteral("Atualiza"));
        query.SetSql(QStringLiteral("select * from naoexiste where x = 'd''água'"));
        try {
            query.Open();
            QFAIL("opened");
        } catch (const DatabaseError &e) {
            // The error carries the server's text, SQL code -204 and SQLSTATE 42S02, and Text()
            // ends with the failing statement.
            QVERIFY2(e.Message().contains(QStringLiteral("Table unknown\n-NAOEXISTE")), qPrintable(e.Message()));
            QCOMPARE(e.SqlCode(), -204);
            QCOMPARE(e.SqlState(), QStringLiteral("42S02"));
            QCOMPARE(e.Statement(), query.Sql());
            QVERIFY(e.Text().endsWith(query.Sql()));
        }
        // The failed query is left closed, yet the same query and connection run the next
        // statement; the fixture's geraid holds one row.
        QVERIFY(!query.IsOpen());
        query.SetSql(QStringLiteral("select count(*) from geraid")); // the connection carries on
        query.Open();
        QCOMPARE(query.FieldByName(QStringLiteral("count")).AsInteger(), 1);
    }

    // A plain local path opens the same file as the server's attachment.
    void localPathOpensTheSameFile()
    {
        TestDatabases::Exec(db_.datasets.Logon,
                            QStringLiteral(
                                "insert into empresa (nome, scc4, scc5) values ('Cantina d''Itália', '64', '2048')"));
        Connection local(QStringLiteral("Logon"));
        // MainPath has no server address prefix, so this opens the file directly. It reads the row
        // inserted through the server attachment, with columns joined by "|".
        local.SetDatabase(db_.MainPath());
        local.Connect();
        QCOMPARE(Single(local, QStringLiteral("select nome, scc4, scc5 from empresa")),
                 QStringLiteral("Cantina d'Itália|64|2048"));
    }

private:
    TestDatabases db_;
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
