#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace vantro {

// The text as an SQL string literal: apostrophes doubled, the whole enclosed
// in apostrophes. For fixed text only: values from outside (phones, files,
// tickets) are bound to ? marks, which have no length limit.
QString QuoteSql(const QString &text);
// A moment as an SQL timestamp literal of its local time, to the
// millisecond: '2026-12-13 20:01:00.000'.
QString TimestampLiteral(const QDateTime &moment);
// Binary bytes (a record's RDB$DB_KEY) as an SQL literal: x'0a1b...'.
QString HexLiteral(const QByteArray &bytes);
// The statement with the values of its ? marks written in as literals (text
// quoted, binary in hex, NULL), as the statement observer shows it.
QString InlineValues(const QString &sql, const QVariantList &values);

} // namespace vantro
