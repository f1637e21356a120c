#pragma once
// Private to db/*.cpp: turns the output message of a cursor into values.
// The column layout is read once per statement.
#include "db/firebird_client.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace vantro {

class ColumnReader {
public:
    // Blobs are read through the attachment within the statement's transaction.
    ColumnReader(Firebird::IMessageMetadata *metadata, Firebird::IAttachment *attachment,
                 Firebird::ITransaction *transaction);

    QStringList Names() const;
    std::vector<QVariant> Row(const unsigned char *message) const;

private:
    struct Column {
        QString name;
        unsigned type;
        int subType;
        unsigned length;
        int scale;
        unsigned charSet;
        unsigned offset;
        unsigned nullOffset;
    };
    QVariant Value(const Column &column, const unsigned char *data) const;
    QByteArray ReadBlob(ISC_QUAD id) const;

    std::vector<Column> columns_;
    Firebird::IAttachment *attachment_;
    Firebird::ITransaction *transaction_;
};

} // namespace vantro
