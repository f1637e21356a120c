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
        QTest::addRow("apostrophe doubled") << "d'água" << "'d''água'";
        QTest::addRow("empty") << "" << "''";
        QTest::addRow("only apostrophes") << "''" << "''''''";
        QTest::addRow("injection stays a literal") << "x'); drop table mesa; --" << "'x''); drop table mesa; --'";
    }
    void quoteSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteSql(text), quoted);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addRow("apostrophe and accents") << "Pão d'água" << "Pao d.agua";
        QTest::addRow("capitals, cedilla first occurrence") << "ÇÃO" << "CAO";
        QTest::addRow("every accented letter") << "àáâãäåçèéêëìíîïñòóôõöùüúÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÜÚ"
                                                << "aaaaaaceeeeiiiinooooouuuyAAAAAACEEEEIIIINOOOOOUUU";
        QTest::addRow("letters outside the table kept") << "ûÛý€" << "ûÛý€";
        QTest::addRow("plain text unchanged") << "Mesa 12 - X-Burger" << "Mesa 12 - X-Burger";
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(PlainText(text), plain);
        QCOMPARE(PlainText(text).size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "test_sql_text.moc"
