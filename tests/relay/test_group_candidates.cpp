// The in-memory test that lets the pending-items walk skip group queries: it
// must say "may hold items" wherever the server would return rows or raise,
// and should say "no" for the plain mismatches that make up an idle room.
#include "config/regional.h"
#include "db/sql_text.h"
#include "relay/group_candidates.h"
#include "testkit/test_databases.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

// Registers std::optional<int> with Qt's meta-type system so that addColumn and QFETCH can carry
// it. An empty optional is the expected result wherever SureWholeNumber must not commit to a
// number.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Handheld rows: id, mesa, vend, imp, COZINHA; "" in mesa, vend or imp is NULL.
struct Row {
    // Each field is Latin-1 text that Literal turns into SQL, so an empty string here is inserted
    // as NULL rather than as empty text.
    const char *id, *mesa, *vend, *imp, *cozinha;
};
// Every row except row 10 has COZINHA '9', so row 10 is absent from both pending and the server
// query. The other rows each carry one edge: padded, lettered or long keys, NULL mesa, vend or
// imp, a negative vend, and imp 6.
const Row Rows[] = {
    {"1", "000012", "5", "1", "9"},  {"2", "000012  ", "5", "2", "9"}, {"3", "A12", "7", "0", "9"},
    {"4", "1234567", "5", "5", "9"}, {"5", "EXCLUIR", "3", "4", "9"},  {"6", "", "5", "1", "9"},
    {"7", "000012", "", "3", "9"},   {"8", "000012", "9", "", "9"},    {"9", "000099", "5", "6", "9"},
    {"10", "000012", "5", "0", "7"}, {"11", "B 2", "-2", "3", "9"},
};

// Returns the SQL null keyword for an empty C string and the QuoteSql literal otherwise. For
// example, row 7's vend "" is inserted as null.
QString Literal(const char *value)
{
    return *value ? QuoteSql(QString::fromLatin1(value)) : QStringLiteral("null");
}

} // namespace

class TestGroupCandidates : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    // Filled once in initTestCase from the same stored rows the server later queries, so
    // groupQuery compares two views of one data set.
    GroupCandidates pending;

    // Whether the real group query returns rows or raises.
    bool ServerFinds(const QString &tableKey, const QString &code, int slot)
    {
        // Any std::exception from the query counts as found. A raised error also means the walk
        // must not skip the query, so it weighs the same as returned rows.
        try {
            // Every value, including the integer slot, goes in as a quoted text literal. Any
            // conversion to numbers is therefore left to the server, as in the real group query.
            return !TestDatabases::Rows(db->datasets.LogonP, "select id from mesa where mesa = " + QuoteSql(tableKey)
                                                                 + " and imp = " + QuoteSql(QString::number(slot))
                                                                 + " and COZINHA = '9' and vend = " + QuoteSql(code))
                        .isEmpty();
        } catch (const std::exception &) {
            return true;
        }
    }

private slots:
    void initTestCase()
    {
        // Set before the databases are built and rows inserted, so everything below runs under
        // that regional setting.
        Regional::Override(QStringLiteral("pt_BR"));
        db = std::make_unique<TestDatabases>();
        for (const Row &row : Rows) {
            TestDatabases::Exec(db->datasets.LogonP,
                                QStringLiteral("insert into mesa (id, mesa, vend, imp, cozinha) values (%1)")
                                    .arg(QStringList{Literal(row.id), Literal(row.mesa), Literal(row.vend),
                                                     Literal(row.imp), Literal(row.cozinha)}
                                             .join(',')));
        }
        // Uses the same COZINHA '9' filter as ServerFinds, so pending holds exactly the rows the
        // group query can see.
        Query items(db->datasets.LogonP, Autocommit, QStringLiteral("Pending"));
        items.SetSql(QStringLiteral("select mesa, vend, imp from mesa where COZINHA = '9'"));
        for (items.Open(); !items.Eof(); items.Next())
            pending.Add(items.FieldByName("mesa"), items.FieldByName("vend"), items.FieldByName("imp"));
    }

    void sureWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("number");
        // The empty optional stands for text that SureWholeNumber must decline.
        const std::optional<int> unknown;
        QTest::addRow("digits") << "5" << std::optional(5);
        QTest::addRow("blanks around") << "  5 " << std::optional(5);
        QTest::addRow("plus") << "+5" << std::optional(5);
        QTest::addRow("minus") << "-3" << std::optional(-3);
        QTest::addRow("leading zero") << "05" << std::optional(5);
        QTest::addRow("nine digits") << "999999999" << std::optional(999999999);
        // Nine characters of digits are accepted even when they are mostly zeros. The next row
        // shows that ten are refused even though the value is still 5, so the cut-off depends on
        // length, not on size.
        QTest::addRow("nine digits, zeros") << "000000005" << std::optional(5);
        QTest::addRow("ten digits") << "0000000005" << unknown;
        QTest::addRow("beyond 32 bits") << "99999999999" << unknown;
        QTest::addRow("decimal point") << "5.0" << unknown;
        // The server rounds this to a whole number, but the reader must decline rather than guess
        // which one.
        QTest::addRow("rounded by the server") << "4.6" << unknown;
        QTest::addRow("decimal comma") << "5,0" << unknown;
        QTest::addRow("exponent") << "5e0" << unknown;
        QTest::addRow("tab") << "5\t" << unknown;
        QTest::addRow("letters") << "abc" << unknown;
        QTest::addRow("empty") << "" << unknown;
        QTest::addRow("blanks only") << "   " << unknown;
        QTest::addRow("sign only") << "-" << unknown;
        QTest::addRow("blank after sign") << "- 5" << unknown;
        QTest::addRow("two signs") << "+-5" << unknown;
        // U+0665 is a Unicode decimal digit but not an ASCII one, so it must not read as a number.
        QTest::addRow("arabic-indic digit") << QString(QChar(0x0665)) << unknown;
    }
    // A number we are sure of is the one the server compares with: the same
    // rows, and no error.
    void sureWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, number);
        QCOMPARE(SureWholeNumber(text), number);
        // Only a number the reader commits to is checked against the server. Declined text is
        // allowed to make the server raise or differ.
        if (!number)
            return;
        QStringList expected;
        // Builds the expected ids in C++ by skipping NULL vend and comparing whole values. For
        // "+5" that gives ids 1, 2, 4, 6, 8, 9 and 10, with row 7 left out because its vend is
        // NULL.
        for (const Row &row : Rows) {
            if (*row.vend && QByteArray(row.vend).toInt() == *number)
                expected << QString::fromLatin1(row.id);
        }
        // The server compares vend with the raw text. A matching list shows that the same rows
        // come back and that nothing was raised.
        QCOMPARE(TestDatabases::Rows(db->datasets.LogonP,
                                     "select id from mesa where vend = " + QuoteSql(text) + " order by id"),
                 expected);
    }

    void looseText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::addRow("trailing blanks") << "000012  "
                                         << "000012" << true;
        QTest::addRow("leading blanks count") << " 12"
                                              << "12" << false;
        QTest::addRow("tab is no blank") << "12\t"
                                         << "12" << false;
        QTest::addRow("letter case") << "a12"
                                     << "A12" << true;
        QTest::addRow("accents") << "MESA Ç"
                                 << "mesa c" << true;
        // A character outside the code page must compare equal to "?".
        QTest::addRow("outside the code page as carried") << QString(QChar(0x4E2D)) << "?" << true;
        QTest::addRow("different") << "000012"
                                   << "000013" << false;
    }
    void looseText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only equality of the two LooseText results is tested. The rows show that trailing
        // blanks, letter case and accents are folded, while leading blanks and tabs are not.
        QCOMPARE(LooseText(a) == LooseText(b), same);
    }

    void groupQuery_data()
    {
        QTest::addColumn<QString>("tableKey");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("candidate");
        QTest::addRow("exact") << "000012"
                               << "5" << 1 << true;
        QTest::addRow("item padded with blanks") << "000012"
                                                 << "5" << 2 << true;
        // The code " 05" reads as 5 after the blank and the leading zero are dropped, so it
        // matches row 2's slot 2 under the padded key.
        QTest::addRow("key padded, code with zero and blank") << "000012 "
                                                              << " 05" << 2 << true;
        QTest::addRow("other slot") << "000012"
                                    << "5" << 4 << false;
        // Row 10 has imp 0 under this key, but its COZINHA is 7, so it was never added to pending.
        QTest::addRow("bill request row is not pending") << "000012"
                                                         << "5" << 0 << false;
        QTest::addRow("NULL vend matches nobody") << "000012"
                                                  << "5" << 3 << false;
        // Row 8 holds waiter 9 with a NULL imp, and a NULL slot equals no slot, not even 0.
        QTest::addRow("NULL imp matches no slot") << "000012"
                                                  << "9" << 0 << false;
        QTest::addRow("other waiter") << "000012"
                                      << "7" << 1 << false;
        QTest::addRow("lettered key") << "A12"
                                      << "7" << 0 << true;
        QTest::addRow("other letter case, server may fold") << "a12"
                                                            << "7" << 0 << true;
        QTest::addRow("long key") << "1234567"
                                  << "+5" << 5 << true;
        QTest::addRow("long key padded") << "1234567   "
                                         << "5" << 5 << true;
        QTest::addRow("longer than the column") << "12345678901"
                                                << "5" << 5 << false;
        QTest::addRow("blank inside") << "B 2"
                                      << "-2" << 3 << true;
        QTest::addRow("marked row under EXCLUIR") << "EXCLUIR"
                                                  << "3" << 4 << true;
        QTest::addRow("EXCLUIR, other waiter's pending item") << "EXCLUIR"
                                                              << "5" << 1 << false;
        QTest::addRow("EXCLUIR, nothing with that waiter and slot") << "EXCLUIR"
                                                                    << "5" << 3 << false;
        QTest::addRow("NULL mesa is never marked") << "EXCLUIR"
                                                   << "5" << 0 << false;
        // Row 9's item sits in slot 6, so asking for slot 5 under that key finds nothing.
        QTest::addRow("slot 6 never asked") << "000099"
                                            << "5" << 5 << false;
        QTest::addRow("closed table") << "000077"
                                      << "5" << 1 << false;
        // SureWholeNumber declines "abc", so MayHoldItems is given no waiter and must answer yes
        // whatever the server does.
        QTest::addRow("letters as code, server raises") << "000012"
                                                        << "abc" << 1 << true;
        QTest::addRow("letters as code, no row") << "000077"
                                                 << "abc" << 0 << true;
        QTest::addRow("decimal code, server rounds") << "000012"
                                                     << "4.6" << 1 << true;
        QTest::addRow("empty code") << "000077"
                                    << "" << 3 << true;
    }
    void groupQuery()
    {
        QFETCH(QString, tableKey);
        QFETCH(QString, code);
        QFETCH(int, slot);
        QFETCH(bool, candidate);
        const bool found = ServerFinds(tableKey, code, slot);
        // Only this direction is asserted. A "no" where the server finds rows or raises would skip
        // real items. A "yes" where the server finds nothing only costs an extra query.
        QVERIFY2(candidate || !found, "the server finds rows or raises where the case skips the query");
        // This must match the expected answer exactly, so the needless yeses in idle rooms are
        // also pinned down.
        QCOMPARE(pending.ForTable(tableKey).MayHoldItems(SureWholeNumber(code), slot), candidate);
    }

    // Columns that do not read as sure whole numbers (a handheld schema with
    // text columns) match every waiter or slot.
    void unknownItemColumns()
    {
        // Built directly rather than from the database, so its columns can hold text that the
        // reader declines.
        GroupCandidates items;
        items.Add(Field("mesa", "12"), Field("vend", "5.0"), Field("imp", "2"));
        items.Add(Field("mesa", "13"), Field("vend", "4"), Field("imp", "x"));
        // Table 12's vend "5.0" is declined, so any waiter (71 here) matches. Its imp 2 still
        // restricts the slot, which is why slot 3 below is refused.
        QVERIFY(items.ForTable("12").MayHoldItems(71, 2));
        QVERIFY(!items.ForTable("12").MayHoldItems(71, 3));
        // Table 13's imp "x" is declined, so any slot matches, but vend 4 still rules out waiter
        // 5.
        QVERIFY(items.ForTable("13").MayHoldItems(4, 0));
        QVERIFY(!items.ForTable("13").MayHoldItems(5, 0));
        // A table with no added items is never a candidate.
        QVERIFY(!items.ForTable("14").MayHoldItems(4, 0));
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestGroupCandidates)
#include "test_group_candidates.moc"
