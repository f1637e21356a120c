#include "phones/server_config.h"

#include "config/line_file.h"
#include "config/text.h"
#include "config/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace vantro {
namespace {

// The file's bytes as Windows-1252 text, without any byte-order mark
// handling: every byte is a character of its line and goes back unchanged.
QStringList ReadConfigLines(const QString &path)
{
    QFile device(path);
    const bool opened = device.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? device.readAll() : QByteArray();
    if (!opened || device.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, device.errorString()));

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = DecodeAnsi(bytes).split(lineEnd);
    // A final line end (or an empty file) leaves one empty piece that is no line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString ServerConfigPath(const InstallRoot &root)
{
    return root.WebServer(QStringLiteral("apache/conf/httpd.conf"));
}

QStringList WithServerPort(const QStringList &lines, const QString &port)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        const QString trimmed = Trimmed(line);
        if (trimmed.startsWith(QStringLiteral("Port ")))
            result << QStringLiteral("Port ") + port;
        else if (trimmed.startsWith(QStringLiteral("ServerName")))
            result << QStringLiteral("ServerName localhost:") + port;
        else
            result << line;
    }
    return result;
}

void WriteServerPort(const InstallRoot &root, const QString &port, Prompts &prompts)
{
    const QString path = ServerConfigPath(root);
    if (!QFileInfo::exists(path)) {
        prompts.Message(QStringLiteral("Arquivo httpd.conf não encontrado!"));
        return;
    }
    const QStringList lines = WithServerPort(ReadConfigLines(path), port);

    // The backup holds the file as it was before this rewrite. The copy goes
    // to a new file first, so a failed copy keeps the previous backup; either
    // way the rewrite goes ahead.
    const QString backup = path + QStringLiteral(".bak");
    const QString copy = backup + QStringLiteral(".new");
    QFile::remove(copy);
    if (QFile::copy(path, copy)) {
        std::error_code ignored;
        std::filesystem::rename(QFile::encodeName(copy).toStdString(), QFile::encodeName(backup).toStdString(),
                                ignored);
    }

    WriteLineFile(path, lines);
}

} // namespace vantro
