/*
 * Builds a Firebird input message from a list of QVariant values in two passes. The first pass
 * decides how each value travels and declares its type in a metadata builder. The second pass,
 * once the built metadata gives the offsets, writes null flags and data into one buffer. Integers
 * go as INT64, valid QDateTimes as TIMESTAMP, strings as Windows-1252 bytes and byte arrays as
 * octets, either inline as VARYING or, for long text, as a text BLOB written first; any other kind
 * of value raises DatabaseError.
 */
#include "db/statement_parameters.h"

#include "config/text_codec.h"

#include <QDateTime>
#include <cstring>

namespace vantro {

namespace {

const unsigned kNone = 0;   // character set of the attachment: bytes as they are
const unsigned kOctets = 1; // binary strings (a record's RDB$DB_KEY)
// A message holds at most 64 KB and one string at most 32,765 bytes; text
// beyond either goes as a BLOB, which the server converts like a literal.
const qsizetype kLongestInline = 32765;
// Running total of inline bytes: a string goes as a BLOB once it would push the total past 48 KB.
// Two 30,000-byte strings: the first goes inline (total 30,000), and the second would make 60,000
// > 49,152, so it goes as a BLOB.
const qsizetype kInlineBudget = 48 * 1024;
// BLOB segment size: 70,000 bytes are written as 32,768, then 32,768, then 4,464.
const qsizetype kSegment = 32 * 1024;

// memcpy writes into the message without assuming the offset is aligned for T.
template <typename T>
void Store(unsigned char *data, const T &value)
{
    std::memcpy(data, &value, sizeof value);
}

// Only these four types go as INT64; a double or a bool is none of them and reaches the type error
// in the constructor.
bool IsInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

ISC_QUAD WriteBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const QByteArray &bytes)
{
    fb::Status status;
    ISC_QUAD id{};
    Firebird::IBlob *blob = attachment->createBlob(&status, transaction, &id, 0, nullptr);
    // The blob is released here only when putSegment or close throws, since a completed close
    // already releases it.
    try {
        for (qsizetype from = 0; from < bytes.size(); from += kSegment)
            blob->putSegment(&status, unsigned(qMin(kSegment, bytes.size() - from)), bytes.constData() + from);
        blob->close(&status); // releases the interface
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

// A moment as the server keeps a TIMESTAMP: the local date and time, to a
// tenth of a millisecond.
ISC_TIMESTAMP Timestamp(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Milliseconds are scaled to tenths of a millisecond: 12:00:00.123 becomes 123 × 10 = 1230
    // fractional units.
    return {fb::Util()->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day())),
            fb::Util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()), unsigned(time.second()),
                                   unsigned(time.msec()) * 10)};
}

// How one value travels: its bytes, and whether as a BLOB.
struct Value {
    enum class Kind { Null, Text, Bytes, Integer, Timestamp } kind = Kind::Null;
    QByteArray bytes;
    qint64 integer = 0;
    ISC_TIMESTAMP timestamp{};
    bool blob = false;
};

} // namespace

StatementParameters::StatementParameters(const QVariantList &values, Firebird::IAttachment *attachment,
                                         Firebird::ITransaction *transaction)
{
    if (values.isEmpty())
        return;
    fb::Status status;
    const unsigned count = unsigned(values.size());
    std::vector<Value> plan(count);
    const fb::Handle<Firebird::IMetadataBuilder> builder(fb::Master()->getMetadataBuilder(&status, count));
    qsizetype inlineBytes = 0;
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &given = values[int(i)];
        Value &value = plan[i];
        if (IsInteger(given)) {
            value.kind = Value::Kind::Integer;
            value.integer = given.toLongLong();
            // Each declared type is the base type + 1, the Firebird marking for a nullable slot,
            // so every slot carries the null indicator written below.
            builder->setType(&status, i, SQL_INT64 + 1);
            builder->setLength(&status, i, sizeof(ISC_INT64));
            builder->setScale(&status, i, 0);
            continue;
        }
        if (given.typeId() == QMetaType::QDateTime && given.toDateTime().isValid()) {
            value.kind = Value::Kind::Timestamp;
            value.timestamp = Timestamp(given.toDateTime());
            builder->setType(&status, i, SQL_TIMESTAMP + 1);
            builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
            continue;
        }
        if (given.typeId() == QMetaType::QByteArray) {
            value.kind = Value::Kind::Bytes;
            value.bytes = given.toByteArray();
        } else if (given.typeId() == QMetaType::QString) {
            value.kind = Value::Kind::Text;
            value.bytes = EncodeAnsi(given.toString());
            // A BLOB does not count toward inlineBytes, so later strings may still go inline.
            value.blob = value.bytes.size() > kLongestInline || inlineBytes + value.bytes.size() > kInlineBudget;
        } else if (given.isValid() && given.typeId() != QMetaType::QDateTime) {
            throw DatabaseError(QStringLiteral("Um valor do tipo %1 não vai numa instrução")
                                    .arg(QString::fromLatin1(given.typeName())));
        } // else NULL (an invalid moment too), sent as text the server converts to whatever the mark needs
        if (value.blob) {
            builder->setType(&status, i, SQL_BLOB + 1);
            builder->setSubType(&status, i, isc_blob_text);
        } else {
            inlineBytes += value.bytes.size();
            builder->setType(&status, i, SQL_VARYING + 1);
            // A null or empty value still declares one byte of length; the length stored for it
            // below is 0.
            builder->setLength(&status, i, unsigned(qMax<qsizetype>(1, value.bytes.size())));
        }
        builder->setCharSet(&status, i, value.kind == Value::Kind::Bytes ? kOctets : kNone);
    }
    metadata_.reset(builder->getMetadata(&status));

    // Offsets exist only once the metadata is built, which is why the buffer is filled in this
    // second loop.
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i) {
        const Value &value = plan[i];
        unsigned char *data = buffer_.data() + metadata_->getOffset(&status, i);
        // The indicator is -1 for a null value and 0 otherwise; a null slot still gets a VARYING
        // length of 0 written.
        Store(buffer_.data() + metadata_->getNullOffset(&status, i),
              ISC_SHORT(value.kind == Value::Kind::Null ? -1 : 0));
        if (value.kind == Value::Kind::Integer) {
            Store(data, ISC_INT64(value.integer));
        } else if (value.kind == Value::Kind::Timestamp) {
            Store(data, value.timestamp);
        } else if (value.blob) {
            // The BLOB is created and written now, inside the statement's transaction, and only
            // its id goes into the message.
            Store(data, WriteBlob(attachment, transaction, value.bytes));
        } else {
            // VARYING layout: a two-byte length, then the bytes.
            Store(data, ISC_USHORT(value.bytes.size()));
            std::memcpy(data + sizeof(ISC_USHORT), value.bytes.constData(), size_t(value.bytes.size()));
        }
    }
}

} // namespace vantro
