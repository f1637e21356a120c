/*
 * Builds the table key from CabMesa.mesa, and the form of a key that the server compares.
 */
#include "relay/table_key.h"

#include "config/numbers.h"
#include "config/text.h"
#include "db/sql_text.h"

namespace vantro {

QString TableKey(const QString &cabMesaMesa)
{
    const QString plain = PlainText(cabMesaMesa);
    const QString trimmed = Trimmed(plain);
    // The length is judged after trimming, but a long key is returned as it came, blanks included.
    if (trimmed.size() >= 6)
        return plain;
    if (const std::optional<double> number = TryReadNumber(plain))
        return FormatNumber(QStringLiteral("000000"), *number);
    return trimmed;
}

QString ComparedKey(const QString &key)
{
    qsizetype end = key.size();
    while (end > 0 && key[end - 1] == QLatin1Char(' '))
        --end;
    return key.left(end);
}

} // namespace vantro
