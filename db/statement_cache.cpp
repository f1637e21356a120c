/*
 * Keeps prepared statements per SQL text in least-recently-used order. entries_ is a list with the
 * most recently used entry at the front, and byText_ maps each text to its list iterator. A hit
 * moves the entry to the front, and a miss prepares on the server, evicting from the back once
 * capacity is reached.
 */
#include "db/statement_cache.h"

namespace vantro {

Firebird::IStatement *StatementCache::Get(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                                          const QByteArray &text, unsigned dialect)
{
    if (const auto found = byText_.constFind(text); found != byText_.constEnd()) {
        // splice moves the node without invalidating iterators, so the stored iterator in byText_
        // still points to it.
        entries_.splice(entries_.begin(), entries_, *found);
        return entries_.front().statement.get();
    }
    fb::Status status;
    fb::Handle<Firebird::IStatement> statement(attachment->prepare(&status, transaction, unsigned(text.size()),
                                                                   text.constData(), dialect,
                                                                   Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    // Counts only server prepares, not cache hits.
    ++prepares_;
    if (entries_.size() >= size_t(capacity_))
        Drop(std::prev(entries_.end()));
    entries_.push_front({text, std::move(statement)});
    byText_.insert(text, entries_.begin());
    return entries_.front().statement.get();
}

void StatementCache::Forget(const QByteArray &text) noexcept
{
    if (const auto found = byText_.constFind(text); found != byText_.constEnd())
        Drop(*found);
}

void StatementCache::Clear() noexcept
{
    while (!entries_.empty())
        Drop(entries_.begin());
}

void StatementCache::Drop(Entries::iterator entry) noexcept
{
    // The map entry is removed first, while entry->text is still alive; erasing the list node
    // destroys that text.
    byText_.remove(entry->text);
    entries_.erase(entry); // releasing the statement frees it on the server
}

} // namespace vantro
