#pragma once
// Private to db/*.cpp: the input message of a prepared statement, made from
// the values for its ? marks. Text travels as the attachment's NONE bytes
// (Windows-1252), converted by the server as a literal of the same text
// would be; text without a bound (a BLOB column, or too long for a message)
// goes as a BLOB written in the statement's transaction.
#include "db/firebird_client.h"

#include <QVariantList>
#include <vector>

namespace vantro {

class StatementParameters {
public:
    // Raises DatabaseError when the number of values is not the number of
    // marks, or a value is of a type that cannot be bound.
    StatementParameters(Firebird::IStatement *statement, const QVariantList &values, Firebird::IAttachment *attachment,
                        Firebird::ITransaction *transaction);

    // Null for a statement without marks.
    Firebird::IMessageMetadata *Metadata() const { return metadata_.get(); }
    unsigned char *Buffer() { return buffer_.data(); }

private:
    fb::Handle<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};

} // namespace vantro
