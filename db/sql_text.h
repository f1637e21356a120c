#pragma once
#include <QByteArray>
#include <QString>

namespace vantro {

// The text as an SQL string literal: apostrophes doubled, the whole enclosed
// in apostrophes. Every value put into a statement goes through it.
QString QuoteSql(const QString &text);
// Binary bytes (a record's RDB$DB_KEY) as an SQL literal: x'0a1b...'.
QString HexLiteral(const QByteArray &bytes);

} // namespace vantro
