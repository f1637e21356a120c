// Values bound to a statement's ? marks are stored as the literal form of
// the same text stored them, in a NONE and a WIN1252 database alike, and no
// value is too long for a statement: text without a bound goes as a BLOB.
#include "config/regional.h"
#include "config/text_codec.h"
#include "db/database_error.h"
#include "db/sql_text.h"
#include "db/two_phase_transaction.h"
#include "testkit/test_databases.h"

#include <QTest>

using namespace vantro;
using namespace std::chrono_literals;
using test::TestDatabases;

namespace {

// Every byte a Windows-1252 text can hold, control characters included.
QString AllBytes()
{
    QByteArray bytes = "P\xe3o d'\xe1gua \"x\" ";
    for (int b = 1; b <= 0xff; ++b)
        bytes += char(b);
    return DecodeAnsi(bytes);
}

// A text far beyond the 64 KB a statement may hold, with accents throughout.
QString LongText()
{
    QStringList lines;
    for (int line = 0; line < 6000; ++line)
        lines << QStringLiteral("%1 FEIJÃO D'ÁGUA ç").arg(line, 5, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

const QString kColumns = QStringLiteral("create table valor (id integer, txt varchar(300), memo blob sub_type text, "
                                        "qtd numeric(18,3), num integer, hora timestamp)");

} // namespace

class TestBoundValues : public QObject {
    Q_OBJECT

    TestDatabases db_;
    // Kept across the rows, as the relay keeps its statements across cycles.
    Query keptInsert_{db_.datasets.Logon, Autocommit, QStringLiteral("Valor")};

    Connection &Database(bool main) { return main ? db_.datasets.Logon : db_.datasets.LogonP; }

    static QVariant Read(Connection &connection, const QString &column, int id)
    {
        Query query(connection, Autocommit, QStringLiteral("Valor"));
        query.Reopen(QStringLiteral("select %1 from valor where id = ?").arg(column), {id});
        return query.FieldByName(column).Raw();
    }

private slots:
    void initTestCase()
    {
        Regional::Override(QStringLiteral("pt_BR"));
        TestDatabases::Exec(db_.datasets.Logon, kColumns);
        TestDatabases::Exec(db_.datasets.LogonP, kColumns);
    }

    // Each value is inserted bound (row 1) and, where a literal can hold it,
    // as the literal (row 2): both read back the same, and as expected. So
    // does a kept statement, whose earlier runs had other values.
    void storedAsTheLiteralStoresIt_data()
    {
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        for (const auto &[main, kept] : {std::pair{false, false}, {true, false}, {true, true}}) {
            const char *database = main ? "main" : "handheld";
            const char *preparation = kept ? ", kept" : "";
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s%s, %s", database, preparation, name) << main << kept;
            };
            row("quotes, accents, control characters") << "txt" << QVariant(AllBytes()) << QVariant(AllBytes());
            row("trailing blanks kept") << "txt" << QVariant(QStringLiteral("mesa 12  "))
                                        << QVariant(QStringLiteral("mesa 12  "));
            row("empty text is not NULL") << "txt" << QVariant(QString()) << QVariant(QString());
            row("NULL text") << "txt" << QVariant() << QVariant();
            row("text into a BLOB") << "memo" << QVariant(AllBytes()) << QVariant(AllBytes());
            row("text beyond 64 KB into a BLOB") << "memo" << QVariant(LongText()) << QVariant(LongText());
            row("NULL BLOB") << "memo" << QVariant() << QVariant();
            row("decimal text into a numeric") << "qtd" << QVariant(QStringLiteral("2.500")) << QVariant(2.5);
            row("number text into an integer") << "num" << QVariant(QStringLiteral("7")) << QVariant(7LL);
            row("integer") << "num" << QVariant(-42) << QVariant(-42LL);
            row("NULL integer") << "num" << QVariant() << QVariant();
            const QDateTime moment(QDate(2026, 12, 13), QTime(20, 1, 2, 345));
            row("moment into a timestamp, to the millisecond") << "hora" << QVariant(moment) << QVariant(moment);
            row("moment given in UTC, kept as local time") << "hora" << QVariant(moment.toUTC()) << QVariant(moment);
            row("invalid moment is NULL") << "hora" << QVariant(QDateTime()) << QVariant();
        }
    }
    void storedAsTheLiteralStoresIt()
    {
        QFETCH(bool, main);
        QFETCH(bool, kept);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Connection &connection = Database(main);
        TestDatabases::Exec(connection, QStringLiteral("delete from valor"));
        if (kept)
            keptInsert_.KeepPrepared();
        Query plain(connection, Autocommit, QStringLiteral("Valor"));
        Query &insert = kept ? keptInsert_ : plain;
        insert.Run(QStringLiteral("insert into valor (id, %1) values (1, ?)").arg(column), {value});
        QCOMPARE(Read(connection, column, 1), expected);

        const QString literal = InlineValues(QStringLiteral("?"), {value});
        if (literal.size() < 30000) {
            TestDatabases::Exec(connection,
                                QStringLiteral("insert into valor (id, %1) values (2, %2)").arg(column, literal));
            QCOMPARE(Read(connection, column, 1), Read(connection, column, 2));
        }
    }

    // Bound values select rows as literals do: text with quotes, a record key.
    void boundValuesSelectRows()
    {
        Connection &handheld = db_.datasets.LogonP;
        TestDatabases::Exec(handheld, QStringLiteral("delete from valor"));
        Query query(handheld, Autocommit, QStringLiteral("Valor"));
        query.Run(QStringLiteral("insert into valor (id, txt) values (?, ?)"), {1, QStringLiteral("d'12")});
        query.Run(QStringLiteral("insert into valor (id, txt) values (?, ?)"), {2, QStringLiteral("12")});
        query.Reopen(QStringLiteral("select id, rdb$db_key as chave from valor where txt = ?"),
                     {QStringLiteral("d'12")});
        QCOMPARE(query.RecordCount(), 1);
        const QByteArray key = query.FieldByName(QStringLiteral("chave")).Raw().toByteArray();
        query.Reopen(QStringLiteral("select id from valor where rdb$db_key = ?"), {key});
        QCOMPARE(query.FieldByName(QStringLiteral("id")).AsInteger(), 1);
        query.SetSql(QStringLiteral("delete from valor where rdb$db_key = ?"));
        query.Bind({key});
        QCOMPARE(query.ExecuteCountingRows(), 1u);
    }

    // A value the column cannot keep fails as a data error, however long,
    // and so does a statement given too few values; the connection carries on.
    void unfitValuesFailAsDataErrors()
    {
        Connection &main = db_.datasets.Logon;
        Query query(main, Autocommit, QStringLiteral("Valor"));
        for (const QString &text : {QString(301, QLatin1Char('x')), LongText()}) {
            try {
                query.Run(QStringLiteral("insert into valor (id, txt) values (3, ?)"), {text});
                QFAIL("stored");
            } catch (const DatabaseError &error) {
                QVERIFY2(error.IsDataError(), qPrintable(error.Message()));
                QVERIFY2(error.Message().contains(QStringLiteral("truncation")), qPrintable(error.Message()));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 query.Run(QStringLiteral("insert into valor (id, txt) values (?, ?)"), {3}));
        QCOMPARE(TestDatabases::Rows(main, QStringLiteral("select count(*) from valor where id = 3")),
                 QStringList{"0"});
    }

    // A kept statement is prepared once per attachment and runs in whichever
    // transaction; a new attachment prepares it afresh; one whose run failed,
    // or that the bounded cache let go, is prepared again.
    void keptStatementPreparedOncePerAttachment()
    {
        Connection &main = db_.datasets.Logon;
        TestDatabases::Exec(main, QStringLiteral("delete from valor"));
        Query insert(main, Autocommit, QStringLiteral("Valor"));
        insert.KeepPrepared();
        const QString sql = QStringLiteral("insert into valor (id, txt) values (?, ?)");
        const long long before = main.PrepareCount();
        const auto prepared = [&] { return main.PrepareCount() - before; };

        insert.Run(sql, {1, QStringLiteral("um")});
        for (const bool commit : {true, false}) {
            TwoPhaseTransaction transaction(main, db_.datasets.LogonP, TransactionOptions().LockTimeout(1s));
            Query joined(main, transaction, QStringLiteral("Valor"));
            joined.KeepPrepared();
            joined.Run(sql, {commit ? 2 : 3, QStringLiteral("dois")});
            if (commit) {
                transaction.Prepare("teste");
                transaction.Commit();
            }
        }
        QCOMPARE(prepared(), 1);

        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert.Run(sql, {4, QString(301, QLatin1Char('x'))}));
        insert.Run(sql, {4, QStringLiteral("quatro")});
        QCOMPARE(prepared(), 2);

        main.Reconnect();
        insert.Run(sql, {5, QStringLiteral("cinco")});
        QCOMPARE(prepared(), 3);

        Query others(main, Autocommit, QStringLiteral("Valor"));
        others.KeepPrepared();
        for (int n = 0; n < 100; ++n)
            others.Reopen(QStringLiteral("select count(*) + %1 from valor").arg(n));
        const long long crowded = main.PrepareCount();
        insert.Run(sql, {6, QStringLiteral("seis")});
        QCOMPARE(main.PrepareCount() - crowded, 1);

        QCOMPARE(TestDatabases::Rows(main, QStringLiteral("select id, txt from valor order by id")),
                 (QStringList{"1|um", "2|dois", "4|quatro", "5|cinco", "6|seis"}));
    }

    // The statement observer sees the values written in, as literals.
    void observerSeesTheValues()
    {
        QStringList seen;
        Connection &handheld = db_.datasets.LogonP;
        handheld.SetStatementObserver([&](const QString &sql) { seen << sql; });
        Query(handheld, Autocommit, QStringLiteral("Valor"))
            .Reopen(QStringLiteral("select id from valor where txt = '?' or txt = ? or id = ? or txt = ?"),
                    {QStringLiteral("d'12"), 5, QVariant()});
        handheld.SetStatementObserver({});
        QCOMPARE(seen, QStringList{"select id from valor where txt = '?' or txt = 'd''12' or id = 5 or txt = NULL"});
    }
};

QTEST_GUILESS_MAIN(TestBoundValues)
#include "test_bound_values.moc"
