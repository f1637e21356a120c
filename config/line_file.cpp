#include "config/line_file.h"

#include "config/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantro {
namespace {

[[noreturn]] void Fail(const char *action, const QString &path, const QString &reason)
{
    throw FileError(QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(action), path, reason));
}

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
