#pragma once
// A ticket line no cook may miss ("!! ALERGIA: LEITE"): an ESC/POS printer
// prints it white on black (escpos_stream.h); every other destination gets
// it framed by a box of '!' (AlertLinesFramed).
#include <QString>
#include <QStringList>

namespace vantro {

inline const QString AlertLinePrefix = QStringLiteral("!! ALERGIA: ");

bool IsAlertLine(const QString &line);
// The lines with each alert line boxed in '!': a row of them above and
// below, "! " and " !" at its sides; the rest unchanged.
QStringList AlertLinesFramed(const QStringList &lines);

} // namespace vantro
