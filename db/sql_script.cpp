/*
 * Splits an SQL script into statements with a one-pass scanner that tracks quotes and comments,
 * then creates a database and runs the statements one at a time, each committed.
 */
#include "db/sql_script.h"

#include "config/text_codec.h"
#include "db/connection_impl.h"

#include <QFile>

namespace vantro {

QStringList SplitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    QChar quote; // the open quote character, or null outside a literal
    // Worked case: "select 1; ; select 'a;b' -- x" gives "select 1" and "select 'a;b'". The blank
    // statement between the semicolons is dropped, the semicolon inside the quotes is kept, and
    // the comment is removed.
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < script.size() ? script[i + 1] : QChar();
        if (!quote.isNull()) {
            // With 'it''s', the second apostrophe closes the literal and the third reopens it, so
            // the literal runs on to the final apostrophe.
            if (c == quote)
                quote = QChar(); // a doubled quote reopens at once
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The scan stops on the newline, which the loop's ++i then skips, so a newline is
            // appended in its place to keep the lines apart.
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? script.size() : end + 1;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void CreateDatabase(const QString &database, const QString &sqlScriptPath)
{
    QFile file(sqlScriptPath);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("%1: %2").arg(sqlScriptPath, file.errorString()));
    const QStringList statements = SplitSqlScript(DecodeFileText(file.readAll()));

    Connection connection(QStringLiteral("CreateDatabase"));
    connection.SetDatabase(database);
    // The file is created before any statement runs, so the script's statements run against the
    // new database.
    connection.Internals().Create();
    for (const QString &statement : statements)
        connection.Internals().Execute(statement, false, {}, Preparation::EachRun, kAutocommit);
}

} // namespace vantro
