#pragma once
// A Rich Text Format document of plain lines in one font, readable by word
// processors: one paragraph per line, everything outside ASCII escaped.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantro {

QByteArray RtfDocument(const QStringList &lines, const QString &fontFamily, int pointSize);
// Replaces the file; raises FileError when it cannot be written.
void WriteRtfFile(const QString &path, const QStringList &lines, const QString &fontFamily, int pointSize);

} // namespace vantro
