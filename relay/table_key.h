#pragma once
#include <QString>

namespace vantro {

// The key that names a table in both databases, from CabMesa.mesa: short
// numbers zero-padded to six digits (12 -> 000012), other short texts
// trimmed, texts of six characters or more unchanged.
QString TableKey(const QString &cabMesaMesa);

// A key as the server compares it: trailing blanks do not count.
QString ComparedKey(const QString &key);

} // namespace vantro
