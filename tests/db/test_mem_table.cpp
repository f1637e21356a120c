/*
 * Exercises MemTable, an in-memory table kept in the order of one key column. Items builds a fresh
 * three-column table indexed on its key, Add appends and posts one row, and Keys walks from First
 * to Eof collecting keys in index order. Each test builds its own table and checks ordering, exact
 * lookup, editing a located row, text truncation and what Close leaves behind.
 */
#include "db/mem_table.h"

#include <QTest>

using namespace vantro;

class TestMemTable : public QObject {
    Q_OBJECT

    // Item grouping shape: key, description, quantity.
    static MemTable Items()
    {
        MemTable table;
        // The two text columns get widths 8 and 5, which textIsCutToItsWidth relies on; the Float
        // column takes none.
        table.Create({{QStringLiteral("chave"), MemTable::Type::Text, 8},
                      {QStringLiteral("nome"), MemTable::Type::Text, 5},
                      {QStringLiteral("quant"), MemTable::Type::Float}});
        table.SetIndexField(QStringLiteral("chave"));
        return table;
    }
    static void Add(MemTable &table, const QString &key, double quantity)
    {
        table.Append();
        table.SetField(QStringLiteral("chave"), key);
        table.SetField(QStringLiteral("quant"), quantity);
        table.Post();
    }
    static QStringList Keys(MemTable &table)
    {
        QStringList keys;
        for (table.First(); !table.Eof(); table.Next())
            keys << table.FieldValue(QStringLiteral("chave")).toString();
        return keys;
    }

private slots:
    void walksInPlainCharacterOrder()
    {
        MemTable table = Items();
        for (const char *key : {"b", "B", "a10", "a2", "á"})
            Add(table, QString::fromUtf8(key), 1);
        // The order is by character code, not by locale: upper-case 'B' comes before every
        // lower-case key, 'a10' before 'a2' because '1' is below '2', and 'á' after all ASCII.
        QCOMPARE(Keys(table), QStringList({"B", "a10", "a2", "b", "á"}));
        QCOMPARE(table.RecordCount(), 5);
    }

    void locateIsExactAndCaseSensitive()
    {
        MemTable table = Items();
        Add(table, QStringLiteral("Coca"), 1);
        Add(table, QStringLiteral("Agua"), 2);
        // Neither a different case nor a prefix matches, so Locate compares whole values exactly.
        QVERIFY(!table.Locate(QStringLiteral("chave"), QStringLiteral("coca")));
        QVERIFY(!table.Locate(QStringLiteral("chave"), QStringLiteral("Coc")));
        QVERIFY(table.Locate(QStringLiteral("chave"), QStringLiteral("Coca")));
        QCOMPARE(table.FieldValue(QStringLiteral("quant")).toDouble(), 1.0);
    }

    void editOfLocatedRowKeepsIndexOrder()
    {
        MemTable table = Items();
        Add(table, QStringLiteral("m"), 1);
        Add(table, QStringLiteral("z"), 1);
        QVERIFY(table.Locate(QStringLiteral("chave"), QStringLiteral("m")));
        table.SetField(QStringLiteral("quant"), table.FieldValue(QStringLiteral("quant")).toDouble() + 2.5);
        // Changing the key of the located row before Post moves it: 'm' becomes 'zz' and now sorts
        // after 'z', while quant becomes 1 + 2.5 = 3.5 and no row is added.
        table.SetField(QStringLiteral("chave"), QStringLiteral("zz"));
        table.Post();
        QCOMPARE(Keys(table), QStringList({"z", "zz"}));
        QVERIFY(table.Locate(QStringLiteral("chave"), QStringLiteral("zz")));
        QCOMPARE(table.FieldValue(QStringLiteral("quant")).toDouble(), 3.5);
        QCOMPARE(table.RecordCount(), 2);
    }

    void textIsCutToItsWidth()
    {
        MemTable table = Items();
        table.Append();
        table.SetField(QStringLiteral("chave"), QStringLiteral("123456789"));
        // The column name is given in upper case here and read back in lower case, so field names
        // match regardless of case, unlike the values Locate compares.
        table.SetField(QStringLiteral("NOME"), QStringLiteral("Feijoada"));
        table.Post();
        QCOMPARE(table.FieldValue(QStringLiteral("chave")).toString(), QStringLiteral("12345678"));
        // 'Feijoada' cut to the 5-character width is 'Feijo', and the quant field that was never
        // set reads back as null.
        QCOMPARE(table.FieldValue(QStringLiteral("nome")).toString(), QStringLiteral("Feijo"));
        QVERIFY(table.FieldValue(QStringLiteral("quant")).isNull());
    }

    void closeDiscardsRowsAndMisuseRaises()
    {
        MemTable table = Items();
        Add(table, QStringLiteral("a"), 1);
        table.Close();
        QVERIFY(table.Eof());
        QCOMPARE(table.RecordCount(), 0);
        // Setting a field on the closed table throws MemTableError, and so does reading 'preco', a
        // column that was never created.
        QVERIFY_THROWS_EXCEPTION(MemTableError, table.SetField(QStringLiteral("quant"), 1));
        QVERIFY_THROWS_EXCEPTION(MemTableError, table.FieldValue(QStringLiteral("preco")));
    }
};

QTEST_GUILESS_MAIN(TestMemTable)
#include "test_mem_table.moc"
