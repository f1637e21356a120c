/*
 * Builds an RTF document in memory from plain lines and writes it through QSaveFile; the escaping
 * helper makes both the font name and every line safe to place inside RTF.
 */
#include "app/rtf_writer.h"

#include "config/line_file.h"
#include "config/text_codec.h"

#include <QSaveFile>

namespace vantro {

namespace {

// Control characters, braces and backslashes escaped; every UTF-16 unit above
// 127 as a signed \uN followed by its Windows-1252 byte ('?' when it has none)
// for readers that skip Unicode.
QByteArray EscapeText(const QString &text)
{
    QByteArray out;
    // Control characters other than tab match no branch and are dropped.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 32 && u < 128) {
            out += char(u);
        } else if (u >= 128) {
            const char fallback = EncodeAnsi(QString(c)).at(0);
            out += "\\u" + QByteArray::number(qint16(u));
            out += uchar(fallback) >= 128 ? "\\'" + QByteArray(1, fallback).toHex() : QByteArray(1, '?');
        }
    }
    return out;
}

} // namespace

QByteArray RtfDocument(const QStringList &lines, const QString &fontFamily, int pointSize)
{
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern ";
    doc += EscapeText(fontFamily) + ";}}\n";
    for (const QString &line : lines)
        doc += "\\pard\\plain\\f0\\fs" + QByteArray::number(pointSize * 2) + ' ' + EscapeText(line) + "\\par\n";
    doc += "}\n";
    return doc;
}

void WriteRtfFile(const QString &path, const QStringList &lines, const QString &fontFamily, int pointSize)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any old file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(RtfDocument(lines, fontFamily, pointSize)) < 0 || !file.commit())
        throw FileError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
}

} // namespace vantro
