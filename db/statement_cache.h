#pragma once
// Private to db/*.cpp: the program's fixed statements prepared on one
// attachment, kept by their text for the next run in whichever transaction.
// Bounded: the statement used least recently goes first. A statement lives
// no longer than its attachment: the connection empties the cache before it
// lets the attachment go.
#include "db/firebird_client.h"

#include <QByteArray>
#include <QHash>
#include <list>

namespace vantro {

class StatementCache {
public:
    explicit StatementCache(qsizetype capacity = 64) : capacity_(capacity) {}
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement of this text, prepared now within the transaction when
    // the cache does not hold it.
    Firebird::IStatement *Get(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                              const QByteArray &text, unsigned dialect);
    // After a failed run: the next one prepares the text afresh rather than
    // trust a statement whose cursor may still be open.
    void Forget(const QByteArray &text) noexcept;
    void Clear() noexcept;
    // Statements prepared so far.
    long long Prepares() const { return prepares_; }

private:
    struct Entry {
        QByteArray text;
        fb::Handle<Firebird::IStatement> statement;
    };
    using Entries = std::list<Entry>; // most recently used first
    void Drop(Entries::iterator entry) noexcept;

    qsizetype capacity_;
    Entries entries_;
    QHash<QByteArray, Entries::iterator> byText_;
    long long prepares_ = 0;
};

} // namespace vantro
