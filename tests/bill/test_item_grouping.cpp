// Merging of equal bill items and the order they come out in.
#include "bill/item_grouping.h"
#include "config/regional.h"

#include <QtTest>

using namespace vantro;

namespace {

// "code|name|quantity|price" per line, in order.
QStringList Rows(const std::vector<BillItem> &lines)
{
    // Numbers go through QString::number, so they use a dot and drop trailing zeros whatever the
    // regional setting.
    QStringList rows;
    for (const BillItem &line : lines) {
        rows << QStringList{line.code, line.name, QString::number(line.quantity), QString::number(line.price)}.join(
            QLatin1Char('|'));
    }
    return rows;
}

const QString kPizza = QStringLiteral("PIZZA CALABRESA");

} // namespace

Q_DECLARE_METATYPE(QList<BillItem>)

class TestItemGrouping : public QObject {
    Q_OBJECT

private slots:
    // MergeKey formats prices with the regional decimal mark, so the commas in the expected keys
    // need pt_BR.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void mergeKey()
    {
        // Blanks around the code are dropped, and the price is written with two decimals: 1234.567
        // becomes 1234,57.
        QCOMPARE(MergeKey({QStringLiteral(" 1023 "), kPizza, 35, 1}), QStringLiteral("1023 PIZZA CALABRESA    35,00"));
        QCOMPARE(MergeKey({QStringLiteral("7"), QStringLiteral("SUCO  "), 1234.567, 1}),
                 QStringLiteral("7 SUCO    1234,57"));
    }

    void mergeSwitch()
    {
        // Only these two flag values are checked: the first turns merging on, and the second
        // leaves it off.
        QVERIFY(MergesEqualItems(2048 + 64));
        QVERIFY(!MergesEqualItems(4096 + 1024));
    }

    void grouping_data()
    {
        QTest::addColumn<bool>("merge");
        // Items are brace-initialised as code, name, price, quantity, while the rows print
        // quantity before price.
        QTest::addColumn<QList<BillItem>>("items");
        QTest::addColumn<QStringList>("rows");

        const QString code = QStringLiteral("1023");
        QTest::addRow("no items") << true << QList<BillItem>{} << QStringList{};
        // The quantities add up: 1 + 0.5 + 2 = 3.5, at price 35.
        QTest::addRow("equal items merged")
            << true << QList<BillItem>{{code, kPizza, 35, 1}, {code, kPizza, 35, 0.5}, {code, kPizza, 35, 2}}
            << QStringList{"1023|PIZZA CALABRESA|3.5|35"};
        // Without merging, rows still come out sorted by code: 1023 before 99, compared as text.
        QTest::addRow("merge off lists each")
            << false
            << QList<BillItem>{{code, kPizza, 35, 1},
                               {QStringLiteral("99"), QStringLiteral("AGUA"), 4, 1},
                               {code, kPizza, 35, 2}}
            << QStringList{"1023|PIZZA CALABRESA|1|35", "1023|PIZZA CALABRESA|2|35", "99|AGUA|1|4"};
        // The same item at two prices: the row at 30 comes first, and the two items at 35 merge
        // into quantity 2.
        QTest::addRow("two prices, lower first")
            << true << QList<BillItem>{{code, kPizza, 35, 1}, {code, kPizza, 30, 1}, {code, kPizza, 35, 1}}
            << QStringList{"1023|PIZZA CALABRESA|1|30", "1023|PIZZA CALABRESA|2|35"};
        // 35.001 and 34.999 both round to 35,00, so they merge, and the first price, 35.001, is
        // kept.
        QTest::addRow("price equal to the cent")
            << true << QList<BillItem>{{code, kPizza, 35.001, 1}, {code, kPizza, 34.999, 1}}
            << QStringList{"1023|PIZZA CALABRESA|2|35.001"};
        QTest::addRow("trailing spaces in the name kept apart")
            << true << QList<BillItem>{{code, kPizza, 35, 1}, {code, kPizza + "  ", 35, 1}}
            << QStringList{"1023|PIZZA CALABRESA  |1|35", "1023|PIZZA CALABRESA|1|35"};
        // The code is trimmed for the key, but the row shows the first item's code as it was.
        QTest::addRow("blanks around the code merged, first code kept")
            << true << QList<BillItem>{{" 1023 ", kPizza, 35, 1}, {code, kPizza, 35, 2}}
            << QStringList{" 1023 |PIZZA CALABRESA|3|35"};
        // As text, 1 < 10 < 9.
        QTest::addRow("codes compared as text")
            << true << QList<BillItem>{{"9", "COCA", 5, 1}, {"10", "GUARANA", 5, 1}, {"1", "TONICA", 5, 1}}
            << QStringList{"1|TONICA|1|5", "10|GUARANA|1|5", "9|COCA|1|5"};
        // The code is cut to 14 characters and the name to 30.
        QTest::addRow("fields cut to their widths")
            << false << QList<BillItem>{{"123456789012345678", "PRODUTO COM UM NOME BEM MAIS LONGO QUE TRINTA", 2, 1}}
            << QStringList{"12345678901234|PRODUTO COM UM NOME BEM MAIS L|1|2"};
        // A key beyond the stored 60 characters never merges, so a cut price
        // cannot fold two prices into one.
        const QString longName = QString(50, QLatin1Char('X'));
        // Fifty X characters plus the code and price push the key past 60, so the two identical
        // items stay on separate rows, each showing the first 30 characters.
        QTest::addRow("key longer than 60 not merged")
            << true << QList<BillItem>{{code, longName, 35, 1}, {code, longName, 35, 1}}
            << QStringList{"1023|" + longName.left(30) + "|1|35", "1023|" + longName.left(30) + "|1|35"};
        // A longer key cut to 60 characters may read like a whole key of
        // another price: the two stay apart.
        const QString shortName(46, QLatin1Char('A'));
        const QString cutName = shortName + QStringLiteral("    35,00B");
        // The price-10 row comes before the price-35 row, and both show the same first 30
        // characters.
        QTest::addRow("cut key never takes a merge")
            << true << QList<BillItem>{{code, cutName, 10, 1}, {code, shortName, 35, 1}}
            << QStringList{"1023|" + shortName.left(30) + "|1|10", "1023|" + shortName.left(30) + "|1|35"};
    }

    void grouping()
    {
        QFETCH(bool, merge);
        QFETCH(QList<BillItem>, items);
        QFETCH(QStringList, rows);

        // The QList is copied into a std::vector through its iterators for GroupBillItems.
        QCOMPARE(Rows(GroupBillItems({items.begin(), items.end()}, merge)), rows);
    }
};

QTEST_GUILESS_MAIN(TestItemGrouping)
#include "test_item_grouping.moc"
