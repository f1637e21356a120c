// Receipt lines: label and value, item columns.
#include "config/regional.h"
#include "print/layout.h"

#include <QTest>

using namespace vantro;

namespace {

QString Spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // The rows use a decimal comma, which holds under this pt_BR override; cleanupTestCase removes
    // the override again.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }
    void cleanupTestCase() { Regional::Override(QString()); }

    void labelValueLine_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // Lines are 36 columns wide. The trimmed label starts at the left, and the value, with its
        // own blanks trimmed, ends at column 36: 5 + 24 + 7 = 36.
        QTest::addRow("total") << "Total"
                               << "     1234,50"
                               << "Total" + Spaces(24) + "1234,50";
        QTest::addRow("label trims to nothing") << " "
                                                << "-------------" << Spaces(23) + QString(13, '-');
        QTest::addRow("label trimmed") << "\tTaxa \r\n"
                                       << "10,00"
                                       << "Taxa" + Spaces(27) + "10,00";
        // The label is cut to 30 characters, which with the two-blank gap and "1,00" fills exactly
        // 36.
        QTest::addRow("label cut") << QString(40, 'L') << "1,00" << QString(30, 'L') + "  1,00";
        // A value of 34 leaves room only for the two-blank gap, so the label is dropped. A value
        // of 35 keeps the gap too and runs to 37 columns instead of being cut.
        QTest::addRow("value of 34") << "Total" << QString(34, 'v') << "  " + QString(34, 'v');
        QTest::addRow("value of 35") << "Total" << QString(35, 'v') << "  " + QString(35, 'v');
    }
    void labelValueLine()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(LabelValueLine(label, value), line);
    }

    void itemLine_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("line");
        // The quantity ends at column 21 ("X-BURGER" + 12 blanks + "2"), and the prices, with two
        // decimals each, end at columns 28 and 36. Trailing zeros are dropped and at most three
        // decimals are kept, so "0,33333" prints as "0,333".
        QTest::addRow("whole quantity") << "X-BURGER"
                                        << "2"
                                        << "X-BURGER" + Spaces(12) + "2  12,50   25,00";
        QTest::addRow("fraction kept") << "X-BURGER"
                                       << "1,5"
                                       << "X-BURGER" + Spaces(10) + "1,5  12,50   25,00";
        QTest::addRow("trailing zeros dropped") << "X-BURGER"
                                                << "2,0000"
                                                << "X-BURGER" + Spaces(12) + "2  12,50   25,00";
        QTest::addRow("three places at most") << "X-BURGER"
                                              << "0,33333"
                                              << "X-BURGER" + Spaces(8) + "0,333  12,50   25,00";
        QTest::addRow("trimmed") << " X-BURGER\t"
                                 << " 2 "
                                 << "X-BURGER" + Spaces(12) + "2  12,50   25,00";
        // The description is cut to 18 characters, so the quantity field after its two blanks
        // still ends at column 21.
        QTest::addRow("long description cut") << "PIZZA GRANDE DE CALABRESA COM BORDA"
                                              << "2"
                                              << "PIZZA GRANDE DE CA  2  12,50   25,00";
    }
    void itemLine()
    {
        QFETCH(QString, description);
        QFETCH(QString, quantity);
        QFETCH(QString, line);
        // Prices are passed as texts in regional notation, so "12,5" and "25" come out as "12,50"
        // and "25,00".
        QCOMPARE(ItemLine(description, quantity, "12,5", "25"), line);
    }

    void itemLineConversionError_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("total");
        // Each row holds one value that fails to convert under pt_BR: an empty price, a total with
        // a point, a quantity in words, or a blank quantity.
        QTest::addRow("empty price") << "1"
                                     << ""
                                     << "25";
        QTest::addRow("total with point") << "1"
                                          << "12,5"
                                          << "12.5";
        QTest::addRow("quantity in words") << "dois"
                                           << "12,5"
                                           << "25";
        QTest::addRow("blank quantity") << " "
                                        << "12,5"
                                        << "25";
    }
    void itemLineConversionError()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, unitPrice);
        QFETCH(QString, total);
        QVERIFY_THROWS_EXCEPTION(ConversionError, ItemLine("X", quantity, unitPrice, total));
    }
};

QTEST_APPLESS_MAIN(TestLayout)
#include "test_layout.moc"
