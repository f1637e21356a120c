#pragma once
// Reads a CSV file as a Brazilian spreadsheet would: a UTF-8 byte order
// mark, ';' between fields, quoted fields with doubled quotes, CR LF lines.
// Empty when the mark is missing, so a test sees that too.
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace vantro::test {

inline QList<QStringList> CsvRows(const QByteArray &file)
{
    if (!file.startsWith("\xEF\xBB\xBF"))
        return {};
    const QString text = QString::fromUtf8(file.mid(3));
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const auto next = [&text](qsizetype at) { return at + 1 < text.size() ? text[at + 1] : QChar(); };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (quoted) {
            if (c == QLatin1Char('"') && next(at) == QLatin1Char('"'))
                field += text[++at];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            row << std::exchange(field, {});
        } else if (c == QLatin1Char('\r') && next(at) == QLatin1Char('\n')) {
            row << std::exchange(field, {});
            rows << std::exchange(row, {});
            ++at;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace vantro::test
