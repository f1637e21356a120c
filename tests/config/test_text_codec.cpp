/*
 * Checks the Windows-1252 codec and file-text decoding. DecodeAnsi and EncodeAnsi must undo each
 * other for every byte, and a character with no byte in the code page encodes as a single '?'.
 * DecodeFileText picks UTF-8, UTF-16 LE or UTF-16 BE from a leading byte order mark and reads
 * bytes without one as Windows-1252.
 */
#include "config/text_codec.h"

#include <QTest>

using namespace vantro;

namespace {

// Builds UTF-16 bytes by hand, with the mark first. Each QChar is written as one code unit, high
// byte first for big-endian and low byte first otherwise; for example 'B' (0x0042) becomes 00 42
// or 42 00.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = DecodeAnsi(all);
        // A size of 256 means each byte decodes to exactly one character, undefined bytes
        // included, so the round trip loses nothing.
        QCOMPARE(text.size(), 256);
        QCOMPARE(EncodeAnsi(text), all);
    }

    void decodesCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("accented Portuguese")
            << QByteArray("Impress\xE3o Gar\xE7om Promo\xE7\xE3o") << QStringLiteral("Impressão Garçom Promoção");
        QTest::addRow("euro and quotes") << QByteArray("\x80 \x93x\x94") << QStringLiteral("€ “x”");
        QTest::addRow("undefined bytes as C1 controls")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
        // The length is passed explicitly because a char pointer alone would stop at the NUL.
        QTest::addRow("NUL kept") << QByteArray("a\0b", 3)
                                  << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    }
    void decodesCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeAnsi(bytes), text);
        // Each row is also checked in the other direction, so the mapping holds both ways.
        QCOMPARE(EncodeAnsi(text), bytes);
    }

    void unmappableCharactersBecomeOneQuestionMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("outside the code page") << QStringLiteral("a\u65E5b") << QByteArray("a?b");
        // A character outside the BMP is two QChar surrogates, yet it still yields only one '?'.
        QTest::addRow("outside the BMP") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::addRow("lone surrogate") << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                        << QByteArray("a?b");
    }
    void unmappableCharactersBecomeOneQuestionMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeAnsi(text), bytes);
    }

    void fileTextFollowsByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString sample = QStringLiteral("Balcão\r\n");
        QTest::addRow("no mark: Windows-1252") << QByteArray("Balc\xE3o\r\n") << sample;
        QTest::addRow("UTF-8") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << sample;
        QTest::addRow("UTF-16 LE") << Utf16(sample, false) << sample;
        QTest::addRow("UTF-16 BE") << Utf16(sample, true) << sample;
        // Without a mark, the two UTF-8 bytes of 'ã' are read as two separate ANSI characters,
        // which gives "Ã£".
        QTest::addRow("UTF-8 text without mark is ANSI") << sample.toUtf8() << QStringLiteral("BalcÃ£o\r\n");
        QTest::addRow("mark only") << QByteArray("\xEF\xBB\xBF") << QString();
        // The literal is split so that 'a' is not read as part of the \xFE hex escape. After the
        // 2-byte mark, 'a' and NUL form one code unit, and the lone 'b' left over becomes U+FFFD.
        QTest::addRow("odd UTF-16 tail does not crash") << QByteArray("\xFF\xFE"
                                                                      "a\0b",
                                                                      5)
                                                        << QStringLiteral("a\uFFFD");
    }
    void fileTextFollowsByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeFileText(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
