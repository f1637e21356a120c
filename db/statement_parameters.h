#pragma once
// Private to db/*.cpp: the input message for the values of a statement's ?
// marks, described by the values themselves so that the statement still
// travels in one call. Text goes as the attachment's NONE bytes
// (Windows-1252) and the server converts it to what each mark needs as it
// converted a literal of the same text; text too long for a message goes as
// a BLOB written in the statement's transaction. A QDateTime goes as a
// TIMESTAMP of its local date and time; an invalid one as NULL.
#include "db/firebird_client.h"

#include <QVariantList>
#include <vector>

namespace vantro {

class StatementParameters {
public:
    // Raises DatabaseError for a value of a type that cannot be bound; the
    // server refuses a number of values other than the number of marks.
    StatementParameters(const QVariantList &values, Firebird::IAttachment *attachment,
                        Firebird::ITransaction *transaction);

    // Null without values.
    Firebird::IMessageMetadata *Metadata() const { return metadata_.get(); }
    unsigned char *Buffer() { return buffer_.data(); }

private:
    fb::Handle<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};

} // namespace vantro
