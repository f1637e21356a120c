#include "db/sql_text.h"

namespace vantro {

QString QuoteSql(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString PlainText(const QString &text)
{
    // "Ç" and "ç" appear twice; indexOf finds the first, which decides.
    static const QString accented = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùüúÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÜÚÇç");
    static const QString plain = QStringLiteral("aaaaaaceeeeiiiinooooouuuyAAAAAACEEEEIIIINOOOOOUUUCc");
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1Char('.'));
    for (QChar &c : result) {
        const qsizetype at = accented.indexOf(c);
        if (at >= 0)
            c = plain[at];
    }
    return result;
}

QString HexLiteral(const QByteArray &bytes)
{
    return QStringLiteral("x'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

} // namespace vantro
