/*
 * Converts the rows of a Firebird cursor's output message into QVariants. The constructor reads
 * each column's name, type, scale, character set and buffer offsets from the metadata once; Row
 * then reads every fetched message through that layout. A nonzero null indicator gives an invalid
 * QVariant; otherwise Value picks the conversion by type: text through DecodeAnsi unless the
 * character set is binary, integers by their scale, dates and times through the client's decoder,
 * and blobs read segment by segment through the attachment and transaction given at construction.
 * A type not handled throws DatabaseError.
 */
#include "db/column_reader.h"

#include "config/text_codec.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vantro {

namespace {

const unsigned kOctets = 1; // character set of binary strings (and RDB$DB_KEY)

template <typename T>
T Load(const unsigned char *data)
{
    T value;
    // Copied rather than cast, so a field's offset need not suit T's alignment.
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A FLOAT column read as the decimal it shows (1.1, not 1.10000002384186).
double Widen(float value)
{
    char text[32];
    // to_chars writes the shortest text that reads back as the same float, so 1.1f becomes "1.1"
    // and parses to the double 1.1; if parsing fails, the plain widening stays.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = value;
    std::from_chars(text, end, wide);
    return wide;
}

QVariant Scaled(qint64 value, int scale)
{
    if (scale == 0)
        return QVariant(qlonglong(value));
    // An integer 12345 with scale -2 becomes 12345 / 10^2 = 123.45; scale 0 keeps the exact
    // integer.
    return QVariant(double(value) / std::pow(10.0, -scale));
}

QDate DateOf(ISC_DATE date)
{
    unsigned year, month, day;
    fb::Util()->decodeDate(date, &year, &month, &day);
    return QDate(int(year), int(month), int(day));
}

QTime TimeOf(ISC_TIME time)
{
    unsigned hours, minutes, seconds, fractions;
    fb::Util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    // The client decodes fractions in ten-thousandths of a second; dividing by 10 gives
    // milliseconds, so 12345 becomes 1234 ms.
    return QTime(int(hours), int(minutes), int(seconds), int(fractions / 10));
}

// Text columns without a binary character set hold Windows-1252 bytes.
QVariant TextOf(const QByteArray &bytes, unsigned charSet)
{
    return charSet == kOctets ? QVariant(bytes) : QVariant(DecodeAnsi(bytes));
}

} // namespace

ColumnReader::ColumnReader(Firebird::IMessageMetadata *metadata, Firebird::IAttachment *attachment,
                           Firebird::ITransaction *transaction)
    : attachment_(attachment),
      transaction_(transaction)
{
    fb::Status status;
    const unsigned count = metadata->getCount(&status);
    columns_.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        columns_.push_back({DecodeAnsi(metadata->getAlias(&status, i)), metadata->getType(&status, i) & ~1u,
                            metadata->getSubType(&status, i), metadata->getLength(&status, i),
                            metadata->getScale(&status, i), metadata->getCharSet(&status, i),
                            metadata->getOffset(&status, i), metadata->getNullOffset(&status, i)});
}

QStringList ColumnReader::Names() const
{
    QStringList names;
    for (const Column &column : columns_)
        names << column.name;
    return names;
}

std::vector<QVariant> ColumnReader::Row(const unsigned char *message) const
{
    std::vector<QVariant> row;
    row.reserve(columns_.size());
    for (const Column &column : columns_)
        row.push_back(Load<short>(message + column.nullOffset) ? QVariant() : Value(column, message + column.offset));
    return row;
}

QVariant ColumnReader::Value(const Column &column, const unsigned char *data) const
{
    switch (column.type) {
    case SQL_VARYING:
        // A VARYING field holds a 2-byte length and then that many bytes; bytes past the length
        // are ignored.
        return TextOf(QByteArray(reinterpret_cast<const char *>(data) + 2, Load<ISC_USHORT>(data)), column.charSet);
    case SQL_TEXT: {
        // CHAR columns come padded with blanks; callers compare the value alone.
        QByteArray bytes(reinterpret_cast<const char *>(data), int(column.length));
        // Binary CHAR values keep trailing blanks, which are data there.
        if (column.charSet != kOctets)
            while (bytes.endsWith(' '))
                bytes.chop(1);
        return TextOf(bytes, column.charSet);
    }
    case SQL_SHORT:
        return Scaled(Load<ISC_SHORT>(data), column.scale);
    case SQL_LONG:
        return Scaled(Load<ISC_LONG>(data), column.scale);
    case SQL_INT64:
        return Scaled(Load<ISC_INT64>(data), column.scale);
    case SQL_FLOAT:
        return QVariant(Widen(Load<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(Load<double>(data));
    case SQL_TYPE_DATE:
        return QVariant(DateOf(Load<ISC_DATE>(data)));
    case SQL_TYPE_TIME:
        return QVariant(TimeOf(Load<ISC_TIME>(data)));
    case SQL_TIMESTAMP: {
        const auto stamp = Load<ISC_TIMESTAMP>(data);
        return QVariant(QDateTime(DateOf(stamp.timestamp_date), TimeOf(stamp.timestamp_time)));
    }
    case SQL_BOOLEAN:
        // Any byte other than FB_FALSE counts as true.
        return QVariant(Load<FB_BOOLEAN>(data) != FB_FALSE);
    case SQL_BLOB: {
        const QByteArray bytes = ReadBlob(Load<ISC_QUAD>(data));
        // A text blob is decoded as Windows-1252; every other subtype comes back as raw bytes.
        return column.subType == isc_blob_text ? QVariant(DecodeAnsi(bytes)) : QVariant(bytes);
    }
    case SQL_NULL:
        return QVariant();
    default:
        // The message gives the column's alias and the numeric type code.
        throw DatabaseError(
            QStringLiteral("A coluna %1 tem um tipo que este programa não lê (%2)").arg(column.name).arg(column.type));
    }
}

QByteArray ColumnReader::ReadBlob(ISC_QUAD id) const
{
    fb::Status status;
    Firebird::IBlob *blob = attachment_->openBlob(&status, transaction_, &id, 0, nullptr);
    QByteArray bytes;
    char segment[16384];
    try {
        for (;;) {
            unsigned length = 0;
            // RESULT_SEGMENT means the buffer held only part of a longer segment; both results
            // append and read on, and anything else ends the loop.
            const int result = blob->getSegment(&status, sizeof segment, segment, &length);
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            bytes.append(segment, int(length));
        }
        blob->close(&status); // releases the interface
    } catch (...) {
        // On an exception the blob is released without closing, then the error goes on.
        blob->release();
        throw;
    }
    return bytes;
}

} // namespace vantro
