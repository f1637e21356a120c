/*
 * Table-driven checks of two SQL text helpers. QuoteSql wraps text in apostrophes and doubles each
 * apostrophe inside it, and SplitSqlScript cuts a script into statements at top-level semicolons.
 * Each slot fetches its row and compares the helper's result.
 */
#include "db/sql_script.h"
#include "db/sql_text.h"

#include <QTest>

using namespace vantro;

class TestSqlText : public QObject {
    Q_OBJECT
private slots:
    void quoteSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::addRow("apostrophe doubled") << "d'água"
                                            << "'d''água'";
        QTest::addRow("empty") << ""
                               << "''";
        // Each of the two apostrophes is doubled, giving four, and the two enclosing ones make
        // six.
        QTest::addRow("only apostrophes") << "''"
                                          << "''''''";
        // The apostrophe after x is doubled, so the rest of the text stays inside the literal.
        QTest::addRow("injection stays a literal") << "x'); drop table mesa; --"
                                                   << "'x''); drop table mesa; --'";
    }
    void quoteSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteSql(text), quoted);
    }

    void scriptSplitsAtSemicolonsOutsideQuotesAndComments_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Blank lines and the trailing newline vanish; statements come back trimmed and without
        // their semicolons.
        QTest::addRow("two statements") << "create table a (x integer);\n\ninsert into a values (1);\n"
                                        << QStringList({"create table a (x integer)", "insert into a values (1)"});
        QTest::addRow("semicolon in a literal")
            << "insert into a values ('x;y'); insert into a values ('it''s;')"
            << QStringList({"insert into a values ('x;y')", "insert into a values ('it''s;')"});
        QTest::addRow("semicolon in a quoted name")
            << "create table \"a;b\" (x integer);" << QStringList({"create table \"a;b\" (x integer)"});
        // Both comment styles are dropped even when they hold semicolons, and a comment alone
        // after the last semicolon adds no statement.
        QTest::addRow("comments dropped")
            << "-- heading; with semicolon\n/* block; */create table a (x integer); -- tail\n"
            << QStringList({"create table a (x integer)"});
        // A lone semicolon among comments gives an empty list, not a list holding an empty string.
        QTest::addRow("nothing but comments") << "-- only;\n/* here */ ;" << QStringList();
    }
    void scriptSplitsAtSemicolonsOutsideQuotesAndComments()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(SplitSqlScript(script), statements);
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "test_sql_text.moc"
