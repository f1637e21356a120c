// Numbers read and written with the regional separator, by pattern, as SQL
// decimals, and option bits.
#include "config/numbers.h"
#include "config/regional.h"

#include <QScopeGuard>
#include <QTest>

using namespace vantro;

namespace {

QString Spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The same case under a locale whose decimal separator is the point.
auto UnderPointLocale()
{
    // Override sets the locale Regional reports; the guard restores pt_BR, the locale initTestCase
    // sets, when the caller's scope ends, so the next row starts under the comma again.
    Regional::Override(QStringLiteral("en_US"));
    return qScopeGuard([] { Regional::Override(QStringLiteral("pt_BR")); });
}

// Swaps comma and point so a pt_BR text reads the same way under a point locale, e.g. "1.234,5"
// becomes "1,234.5".
QString SwapSeparators(QString text)
{
    for (QChar &c : text)
        c = c == ',' ? QChar('.') : c == '.' ? QChar(',') : c;
    return text;
}

} // namespace

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }
    void cleanupTestCase() { Regional::Override(QString()); }

    void padNumber_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Width right-aligns with spaces: "1234,50" has 7 characters, so width 12 adds 5 spaces.
        QTest::addRow("right-aligned") << "#0.00" << 12 << 1234.5 << Spaces(5) + "1234,50";
        QTest::addRow("wider than width, not cut") << "0.00" << 7 << 1234567.891 << "1234567,89";
        // Padding stops at 19 spaces: width 30 around the 4-character "1,00" would need 26, yet
        // only 19 are added.
        QTest::addRow("at most 19 spaces") << "0.00" << 30 << 1.0 << Spaces(19) + "1,00";
        // Halves round away from zero on the value as typed, not on its binary form: 2.675 and
        // 1.005 are stored just below their halves, yet they round up to 2,68 and 1,01.
        QTest::addRow("half away from zero") << "0.00" << 7 << 0.125 << "   0,13";
        QTest::addRow("2.675 as typed") << "0.00" << 0 << 2.675 << "2,68";
        QTest::addRow("1.005 as typed") << "0.00" << 0 << 1.005 << "1,01";
        QTest::addRow("negative half") << "0.00" << 0 << -2.675 << "-2,68";
        // A negative value that rounds to zero prints with no minus sign.
        QTest::addRow("no negative zero") << "0.00" << 0 << -0.004 << "0,00";
        QTest::addRow("sum of tenths") << "0.00" << 0 << 0.1 + 0.2 << "0,30";
        // Rounding 99.995 up carries through every digit into the integer part, giving 100,00.
        QTest::addRow("carry into integer") << "0.00" << 0 << 99.995 << "100,00";
        QTest::addRow("tiny") << "0.00" << 0 << 1e-20 << "0,00";
        QTest::addRow("15 digits") << "0.00" << 0 << 1234567890123.45 << "1234567890123,45";
        QTest::addRow("integer half up") << "0" << 0 << 2.5 << "3";
        QTest::addRow("integer half down") << "0" << 0 << -2.5 << "-3";
        QTest::addRow("integer below half") << "0" << 0 << 0.49 << "0";
        QTest::addRow("huge integer whole") << "0" << 0 << 1e20 << "100000000000000000000";
        // Leading # add neither digits nor padding and only width pads, as the negative row shows:
        // width 12 puts 6 spaces before the 6-character "-12,30".
        QTest::addRow("#### adds nothing") << "####0.00" << 0 << 5.0 << "5,00";
        QTest::addRow("###### negative") << "######0.00" << 12 << -12.3 << Spaces(6) + "-12,30";
        QTest::addRow("three places") << "0.000" << 0 << 2.0005 << "2,001";
        QTest::addRow("three places zero") << "0.000" << 0 << 0.0 << "0,000";
        // Each # after the point allows one digit, trailing zeros are dropped, and so is the
        // separator when no digit is left, so 0.9996 under "0.###" rounds to 1,000 and prints as
        // "1".
        QTest::addRow("optional places cut") << "0.###" << 0 << 0.33333 << "0,333";
        QTest::addRow("optional places dropped") << "0.###" << 0 << 2.0 << "2";
        QTest::addRow("optional trailing zero dropped") << "0.###" << 0 << 1.5 << "1,5";
        QTest::addRow("optional round to whole") << "0.###" << 0 << 0.9996 << "1";
        QTest::addRow("two optional places") << "0.##" << 0 << 0.105 << "0,11";
        QTest::addRow("two optional round up") << "0.##" << 0 << 3.999 << "4";
        // Each 0 forces a digit, padding with leading zeros but never cutting a longer number; the
        // minus sign goes before the zeros.
        QTest::addRow("order number") << "000000" << 0 << 42.0 << "000042";
        QTest::addRow("order number too long") << "000000" << 0 << 1234567.0 << "1234567";
        QTest::addRow("order number negative") << "000000" << 0 << -42.0 << "-000042";
    }

    void padNumber()
    {
        QFETCH(QString, pattern);
        QFETCH(int, width);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PadNumber(pattern, width, value), text);
        // FormatNumber gives the same text without width padding, hence the trimmed comparison.
        QCOMPARE(FormatNumber(pattern, value), text.trimmed());
    }

    // Reuses every padNumber row; only the separator should change under a point locale.
    void padNumberUnderPointLocale_data() { padNumber_data(); }

    void padNumberUnderPointLocale()
    {
        QFETCH(QString, pattern);
        QFETCH(int, width);
        QFETCH(double, value);
        QFETCH(QString, text);
        const auto restore = UnderPointLocale();
        // No row has a thousands separator, so swapping the comma for a point gives the expected
        // text.
        QCOMPARE(PadNumber(pattern, width, value), text.replace(',', '.'));
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("fraction") << 1.5 << "1,5";
        QTest::addRow("whole") << 4.0 << "4";
        // NumberText keeps at most 15 significant digits, which hides binary noise: 0.1 + 0.2
        // prints as 0,3, and 1/3 stops after fifteen 3s.
        QTest::addRow("binary noise hidden") << 0.1 + 0.2 << "0,3";
        QTest::addRow("negative") << -0.25 << "-0,25";
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("negative zero") << -0.0 << "0";
        QTest::addRow("15 significant digits") << 1.0 / 3 << "0,333333333333333";
        QTest::addRow("large without exponent") << 1e20 << "100000000000000000000";
        QTest::addRow("small without exponent") << 1e-7 << "0,0000001";
        QTest::addRow("no thousands separator") << 123456789.125 << "123456789,125";
    }

    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value), text);
        // Reading the printed text back must give the value rounded to 15 significant digits, and
        // both zeros are expected to read back as 0.0.
        QCOMPARE(ReadNumber(text), value == 0 ? 0.0 : QString::number(value, 'g', 15).toDouble());
        const auto restore = UnderPointLocale();
        QCOMPARE(NumberText(value), text.replace(',', '.'));
    }

    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // Only the locale's decimal separator is accepted, with blanks at the ends and one leading
        // sign allowed; the integer digits or the fraction digits may be missing, but not both.
        QTest::addRow("decimal") << "1,5" << true << 1.5;
        QTest::addRow("blanks and sign") << "  -2,25 " << true << -2.25;
        QTest::addRow("plus") << "+3" << true << 3.0;
        QTest::addRow("no integer digits") << ",5" << true << 0.5;
        QTest::addRow("no fraction digits") << "5," << true << 5.0;
        QTest::addRow("other separator") << "1.5" << false << 0.0;
        QTest::addRow("thousands separator") << "1.234,5" << false << 0.0;
        QTest::addRow("two separators") << "1,2,3" << false << 0.0;
        QTest::addRow("empty") << "" << false << 0.0;
        QTest::addRow("blank") << "  " << false << 0.0;
        QTest::addRow("separator only") << "," << false << 0.0;
        QTest::addRow("sign only") << "-" << false << 0.0;
        // Exponents, trailing letters and inner blanks are refused, and so is a leading tab,
        // though leading spaces are not.
        QTest::addRow("exponent") << "1e5" << false << 0.0;
        QTest::addRow("trailing letters") << "12a" << false << 0.0;
        QTest::addRow("inner blank") << "1 000" << false << 0.0;
        QTest::addRow("tab") << "\t1" << false << 0.0;
        QTest::addRow("overflow") << "1" + QString(400, '0') << false << 0.0;
    }

    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        // TryReadNumber answers with an empty optional where ReadNumber throws ConversionError.
        QCOMPARE(TryReadNumber(text).has_value(), valid);
        if (valid)
            QCOMPARE(ReadNumber(text), value);
        else
            QVERIFY_THROWS_EXCEPTION(ConversionError, ReadNumber(text));
        // Under a point locale the roles of point and comma swap.
        const auto restore = UnderPointLocale();
        QCOMPARE(TryReadNumber(SwapSeparators(text)).has_value(), valid);
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // DecimalText writes three places with a point whatever the locale and uses no thousands
        // separator; each row is checked again under a point locale.
        QTest::addRow("whole") << 10.0 << "10.000";
        QTest::addRow("no thousands separator") << 1234567.5 << "1234567.500";
        QTest::addRow("zero") << 0.0 << "0.000";
        QTest::addRow("negative") << -0.25 << "-0.250";
        // 2.0005 rounds up to 2.001 as typed, and -0.0001 rounds to 0.000 without a minus sign.
        QTest::addRow("rounded as typed") << 2.0005 << "2.001";
        QTest::addRow("negative rounds to zero") << -0.0001 << "0.000";
    }

    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText(value), text);
        const auto restore = UnderPointLocale();
        QCOMPARE(DecimalText(value), text);
    }

    void hasBit_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<qlonglong>("bit");
        QTest::addColumn<bool>("answer");
        // 2112 is 2048 + 64, so those two weights are set and 128 is not.
        QTest::addRow("2112 has 2048") << 2112LL << 2048LL << true;
        QTest::addRow("2112 has 64") << 2112LL << 64LL << true;
        QTest::addRow("2112 lacks 128") << 2112LL << 128LL << false;
        QTest::addRow("1 has 1") << 1LL << 1LL << true;
        QTest::addRow("0 lacks 1") << 0LL << 1LL << false;
        // A negative value, a bit that is not a power of two and a zero bit all answer false.
        QTest::addRow("negative") << -1LL << 1LL << false;
        QTest::addRow("not a weight") << 5LL << 3LL << false;
        QTest::addRow("zero bit") << 5LL << 0LL << false;
        // 16383 sets every weight from 1 to 8192; 16448 is 16384 + 64, where 64 still counts but
        // 8192 does not, and asking about 16384 itself answers false.
        QTest::addRow("top weight") << 16383LL << 8192LL << true;
        QTest::addRow("above 16383 has 64") << 16448LL << 64LL << true;
        QTest::addRow("above 16383 lacks 128") << 16448LL << 128LL << false;
        QTest::addRow("above 16383 lacks 8192") << 16448LL << 8192LL << false;
        QTest::addRow("16384 is no flag") << 16384LL << 16384LL << false;
    }

    void hasBit()
    {
        QFETCH(qlonglong, value);
        QFETCH(qlonglong, bit);
        QFETCH(bool, answer);
        QCOMPARE(HasBit(value, bit), answer);
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
