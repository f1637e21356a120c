#include "config/line_file.h"

#include "config/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

namespace vantro {
namespace {

[[noreturn]] void Fail(const char *action, const QString &path, const QString &reason)
{
    throw FileError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(action), path, reason));
}

bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Lines end at CR LF, LF or a lone CR; a final line break adds no empty line.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines << text.mid(start);
    return lines;
}

} // namespace

FileError::FileError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString Trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<int> WholeNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    if (i == text.size())
        return std::nullopt;
    // One past the largest value, so that the 32-bit minimum still fits.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    if (!negative && magnitude == limit)
        return std::nullopt;
    return int(negative ? -magnitude : magnitude);
}

LineFile ReadLineFile(const QString &path, FileText text)
{
    LineFile file;
    if (!QFileInfo::exists(path))
        return file;
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly))
        Fail("Não foi possível ler o arquivo", path, device.errorString());
    const QByteArray bytes = device.readAll();
    if (device.error() != QFileDevice::NoError)
        Fail("Não foi possível ler o arquivo", path, device.errorString());
    file.exists = true;
    file.lines = SplitLines(text == FileText::AnsiOnly ? DecodeAnsi(bytes) : DecodeFileText(bytes));
    return file;
}

void WriteLineFile(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // QSaveFile writes a temporary file beside the target and renames it over
    // the old one on commit, so a crash never leaves half a file behind.
    QSaveFile device(path);
    if (!device.open(QIODevice::WriteOnly))
        Fail("Não foi possível gravar o arquivo", path, device.errorString());
    device.write(EncodeAnsi(text));
    if (!device.commit())
        Fail("Não foi possível gravar o arquivo", path, device.errorString());
}

} // namespace vantro
