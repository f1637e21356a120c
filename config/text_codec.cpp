/*
 * Converts between Windows-1252 bytes and QString one character per byte. Bytes below 0x80 and
 * from 0xA0 keep their value as the Unicode code point; the 32 bytes in between go through one
 * shared table, read forward to decode and searched backward to encode. DecodeFileText picks UTF-8
 * or UTF-16 only when a byte-order mark leads, and otherwise decodes as Windows-1252.
 */
#include "config/text_codec.h"

#include <QStringDecoder>
#include <array>

namespace vantro {
namespace {

// 0x80..0x9F; the undefined bytes keep their own value as C1 controls.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int ToAnsi(char16_t unit)
{
    // Those ranges are the same code point in both encodings; anything else must be found in the
    // table or becomes -1.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit)
            return int(0x80 + i);
    // -1 is what EncodeAnsi turns into '?'.
    return -1;
}

} // namespace

QString DecodeAnsi(const QByteArray &bytes)
{
    // Exactly one character per byte, so the text has the same length as the input.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray EncodeAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the BMP is one character: one '?', not two.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int b = ToAnsi(text[i].unicode());
        bytes += b < 0 ? '?' : char(b);
    }
    return bytes;
}

QString DecodeFileText(const QByteArray &bytes)
{
    // The marks are tried in this order, UTF-8 first; input with no mark, an empty array included,
    // goes to the 8-bit decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless: a truncated last character becomes U+FFFD instead of vanishing.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    return DecodeAnsi(bytes);
}

} // namespace vantro
