#pragma once
// The short page that checks a port on the real printer: the accented letters
// of Portuguese, the port and its code page, and a ruler as wide as the paper.
#include <QStringList>

namespace vantro {

// Throws InvalidPortPath for a port path that does not parse.
QStringList TestPageLines(const QString &portPath);

} // namespace vantro
