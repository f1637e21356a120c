/*
 * Converts one column value held in a QVariant to text, a float, an integer or a timestamp,
 * choosing each conversion by the variant's type id. AsFloat and AsInteger take numeric variants
 * directly and otherwise parse AsText's result, so a text or byte-array column holding digits
 * still reads as a number. A parse failure, or a value that is not a timestamp read as one, raises
 * DatabaseError; the numeric failures carry the cast SQLSTATE.
 */
#include "db/field.h"

#include "config/numbers.h"
#include "config/regional.h"
#include "config/text_codec.h"
#include "db/database_error.h"

#include <cmath>

namespace vantro {

namespace {

// The SQLSTATE the server gives a text that does not convert to a number.
const QString kInvalidCast = QStringLiteral("22018");

} // namespace

QString Field::AsText() const
{
    // Temporal types go through the regional formatters, and byte arrays are decoded with
    // DecodeAnsi rather than as UTF-8.
    switch (value_.typeId()) {
    case QMetaType::Double:
        return NumberText(value_.toDouble());
    case QMetaType::QDate:
        return Regional::ShortDate(value_.toDate());
    case QMetaType::QTime:
        return Regional::LongTime(value_.toTime());
    case QMetaType::QDateTime:
        return Regional::DateTime(value_.toDateTime());
    case QMetaType::QByteArray:
        return DecodeAnsi(value_.toByteArray());
    case QMetaType::Bool:
        // Booleans print as these fixed words whatever the region.
        return value_.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // Integers and strings fall to QVariant::toString; a NULL gives an empty QString.
        return IsNull() ? QString() : value_.toString();
    }
}

double Field::AsFloat() const
{
    switch (value_.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // A Bool reads as 0.0 or 1.0.
        return value_.toDouble();
    default:
        if (IsNull())
            return 0.0;
        // Text parses through AsText, so the regional decimal separator applies.
        if (const auto number = TryReadNumber(AsText()))
            return *number;
        throw DatabaseError(QStringLiteral("'%1' não é um número decimal válido (campo %2)").arg(AsText(), name_), 0,
                            kInvalidCast);
    }
}

long long Field::AsInteger() const
{
    switch (value_.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value_.toLongLong();
    case QMetaType::Double:
        // llround sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(value_.toDouble());
    default: {
        if (IsNull())
            return 0;
        bool ok = false;
        // Trimmed so padded text such as " 42 " parses; toLongLong reads base 10 only, so "4.0" or
        // "1e3" fail.
        const long long number = AsText().trimmed().toLongLong(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' não é um número inteiro válido (campo %2)").arg(AsText(), name_),
                                0, kInvalidCast);
        return number;
    }
    }
}

std::optional<QDateTime> Field::AsDateTime() const
{
    if (IsNull())
        return std::nullopt;
    // Only a QDateTime variant passes; a DATE or TIME column raises here rather than being
    // widened.
    if (value_.typeId() != QMetaType::QDateTime)
        throw DatabaseError(QStringLiteral("'%1' não é data e hora (campo %2)").arg(AsText(), name_));
    return value_.toDateTime();
}

} // namespace vantro
