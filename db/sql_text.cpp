/*
 * Builds SQL literal text: quoted strings, hex binaries and local timestamps, and statements with
 * their ? marks replaced by such literals for display.
 */
#include "db/sql_text.h"

#include <QDateTime>

namespace vantro {

QString QuoteSql(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString HexLiteral(const QByteArray &bytes)
{
    return QStringLiteral("x'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

QString TimestampLiteral(const QDateTime &moment)
{
    return QuoteSql(moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

namespace {

QString Literal(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    // An invalid variant, and an invalid date-time, give NULL. Other types, such as numbers, are
    // written with toString, so 3 becomes 3, unquoted.
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return HexLiteral(value.toByteArray());
    case QMetaType::QString:
        return QuoteSql(value.toString());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? TimestampLiteral(value.toDateTime()) : QStringLiteral("NULL");
    default:
        return value.toString();
    }
}

} // namespace

QString InlineValues(const QString &sql, const QVariantList &values)
{
    QString text;
    qsizetype next = 0;
    bool inLiteral = false;
    for (const QChar c : sql) {
        // A doubled apostrophe toggles twice, so the in-literal state stays right across escaped
        // apostrophes.
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        // Worked case: "a = ? and b = 'x?'" with the value O'K gives "a = 'O''K' and b = 'x?'". A
        // ? inside a literal, and any ? beyond the values given, is left as it is.
        if (c == QLatin1Char('?') && !inLiteral && next < values.size())
            text += Literal(values[next++]);
        else
            text += c;
    }
    return text;
}

} // namespace vantro
