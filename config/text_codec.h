#pragma once
// Windows-1252, the code page of the installations' 8-bit files, port output
// and database text. Every byte value round-trips, the five bytes the code
// page leaves undefined included (they map to the C1 controls U+0081 etc.).
#include <QByteArray>
#include <QString>

namespace vantro {

QString DecodeAnsi(const QByteArray &bytes);
// Characters the code page cannot hold become one '?' each.
QByteArray EncodeAnsi(const QString &text);
// Text of a file: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that
// encoding (the mark itself is dropped); otherwise Windows-1252.
QString DecodeFileText(const QByteArray &bytes);

} // namespace vantro
