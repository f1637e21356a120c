// Trimming, padding, whole numbers and plain letters.
#include "config/text.h"

#include <QTest>

using namespace vantro;

namespace {

// Gives a run of n blanks, used to spell out the expected padding.
QString Spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

class TestText : public QObject {
    Q_OBJECT
private slots:
    void trimmedRemovesControlsAndBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::addRow("blanks and line ends") << " \t a b \r\n"
                                              << "a b";
        // Control characters below 0x20 are dropped, but DEL (0x7F) stays.
        QTest::addRow("control characters") << "\x01\x1F"
                                               "x\x7F"
                                            << "x\x7F";
        // Built from QChar(0) because a C string literal would end at its first NUL. NULs at both
        // ends are trimmed.
        QTest::addRow("NUL") << QString(QChar(0)) + "x" + QChar(0) << "x";
        // No-break space is not treated as a blank, so only ASCII blanks and control characters
        // are removed.
        QTest::addRow("no-break space is kept") << "\u00A0x"
                                                << "\u00A0x";
        QTest::addRow("only blanks") << " \t "
                                     << "";
    }

    void trimmedRemovesControlsAndBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(Trimmed(text), trimmed);
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::addRow("plain") << "7" << true << 7;
        // A leading space is accepted, while a trailing blank and a leading tab are rejected (see
        // the rows below).
        QTest::addRow("leading blank and zero") << " 07" << true << 7;
        // Leading zeros do not count toward overflow: 21 digits pass here, while 23 significant
        // digits fail.
        QTest::addRow("many leading zeros") << "000000000000000000012" << true << 12;
        QTest::addRow("plus") << "+5" << true << 5;
        QTest::addRow("minus") << "-5" << true << -5;
        QTest::addRow("largest") << "2147483647" << true << 2147483647;
        // 2147483648 does not fit in an int, so the value is written as long long and then
        // converted.
        QTest::addRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::addRow("one past largest") << "2147483648" << false << 0;
        QTest::addRow("one past smallest") << "-2147483649" << false << 0;
        QTest::addRow("far too long") << "99999999999999999999999" << false << 0;
        QTest::addRow("trailing blank") << "5 " << false << 0;
        QTest::addRow("empty") << "" << false << 0;
        QTest::addRow("blank") << " " << false << 0;
        QTest::addRow("sign only") << "-" << false << 0;
        QTest::addRow("blank after sign") << "- 5" << false << 0;
        QTest::addRow("two signs") << "--5" << false << 0;
        QTest::addRow("leading tab") << "\t5" << false << 0;
        QTest::addRow("decimal") << "1,5" << false << 0;
        QTest::addRow("hexadecimal") << "0x10" << false << 0;
        QTest::addRow("letters") << "abc" << false << 0;
        // Only ASCII digits count as digits.
        QTest::addRow("non-ASCII digit") << "\u0663" << false << 0;
    }

    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<int> number = WholeNumber(text);
        QCOMPARE(number.has_value(), valid);
        // The value column is ignored for invalid rows, because only presence is checked.
        if (valid)
            QCOMPARE(*number, value);
    }

    void padRightAndRepeat_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        // PadRight gives exactly the width asked for, padding with blanks or cutting the text.
        QTest::addRow("pad") << PadRight("abc", 5) << "abc  ";
        QTest::addRow("cut") << PadRight("abcdef", 3) << "abc";
        QTest::addRow("zero width") << PadRight("abc", 0) << "";
        // A negative width gives an empty result, the same as zero.
        QTest::addRow("negative width") << PadRight("abc", -2) << "";
        // Padding is capped at 150 blanks, so width 200 on "abc" gives 153 characters, not 200.
        QTest::addRow("at most 150 spaces") << PadRight("abc", 200) << "abc" + Spaces(150);
        QTest::addRow("repeat none") << RepeatChar(" ", 0) << "";
        QTest::addRow("repeat negative") << RepeatChar(" ", -3) << "";
        // RepeatChar repeats the whole piece, so "ab" three times gives 6 characters.
        QTest::addRow("repeat piece") << RepeatChar("ab", 3) << "ababab";
    }

    void padRightAndRepeat()
    {
        // The results were computed in the data function; this only compares them.
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // The apostrophe becomes '.', and accented letters lose their accents.
        QTest::addRow("apostrophe and accents") << "Pão d'água"
                                                << "Pao d.agua";
        QTest::addRow("capitals, cedilla first occurrence") << "ÇÃO"
                                                            << "CAO";
        QTest::addRow("every accented letter") << "àáâãäåçèéêëìíîïñòóôõöùüúÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÜÚ"
                                               << "aaaaaaceeeeiiiinooooouuuyAAAAAACEEEEIIIINOOOOOUUU";
        // Letters outside the mapping table, and symbols, pass through unchanged.
        QTest::addRow("letters outside the table kept") << "ûÛý€"
                                                        << "ûÛý€";
        QTest::addRow("plain text unchanged") << "Mesa 12 - X-Burger"
                                              << "Mesa 12 - X-Burger";
    }

    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(PlainText(text), plain);
        // Each character maps to exactly one character; for example "Pão d'água" and "Pao d.agua"
        // both have 10.
        QCOMPARE(PlainText(text).size(), text.size());
    }
};

QTEST_APPLESS_MAIN(TestText)
#include "test_text.moc"
