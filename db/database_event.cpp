#include "db/database_event.h"

#include "db/connection_impl.h"
#include "db/statement_watchdog.h"

#include <QtEndian>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace vantro {

namespace {

// A registration without a count is answered at once with the server's
// count (measured: 5 to 30 ms). No answer means the server counted nothing yet.
constexpr auto kCountAnswerWait = std::chrono::seconds(1);

constexpr unsigned char kEventBlockVersion = 1;

// An event parameter block for one event: version, name length, name and
// the count last seen, little-endian.
std::vector<unsigned char> EventBlock(const QByteArray &name, quint32 count)
{
    std::vector<unsigned char> block{kEventBlockVersion, static_cast<unsigned char>(name.size())};
    block.insert(block.end(), name.cbegin(), name.cend());
    unsigned char bytes[sizeof count];
    qToLittleEndian(count, bytes);
    block.insert(block.end(), bytes, bytes + sizeof count);
    return block;
}

// The count in the server's answer to such a block.
std::optional<quint32> CountIn(const unsigned char *answer, unsigned length, const std::vector<unsigned char> &block)
{
    if (length != block.size() || answer[1] != block[1])
        return std::nullopt;
    return qFromLittleEndian<quint32>(answer + length - sizeof(quint32));
}

QString Description(const QByteArray &name)
{
    return QStringLiteral("espera do evento %1").arg(QString::fromLatin1(name));
}

} // namespace

// What the owner shares with the client library's thread.
struct DatabaseEvent::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    Listener listener;            // emptied when the owner goes
    quint64 waiting = 0;          // the registration whose answer counts; 0: none
    std::optional<quint32> count; // the server's count at the last answer
};

// One registration: the callback the client library holds (reference
// counted, so it lives as long as either side needs it) and its block.
class DatabaseEvent::Registration final
    : public Firebird::IEventCallbackImpl<Registration, Firebird::ThrowStatusWrapper> {
public:
    Registration(std::shared_ptr<Shared> shared, quint64 id, bool learning, std::vector<unsigned char> block)
        : id(id),
          learning(learning),
          block(std::move(block)),
          shared_(std::move(shared))
    {
    }

    const quint64 id;
    const bool learning; // made only to learn the count: its answer is no posting
    const std::vector<unsigned char> block;
    Firebird::IEvents *events = nullptr; // the owner's thread only

    void addRef() override { refs_.fetch_add(1); }
    int release() override
    {
        if (refs_.fetch_sub(1) > 1)
            return 1;
        delete this;
        return 0;
    }

    // Length 0: cancelled, by the server, a lost link or the owner's release.
    void eventCallbackFunction(unsigned length, const unsigned char *answer) override
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->waiting != id)
            return; // dropped or replaced by the owner
        shared_->waiting = 0;
        shared_->count = length ? CountIn(answer, length, block) : std::nullopt;
        shared_->answered.notify_all();
        if (!learning && shared_->listener)
            shared_->listener(length ? Notice::Fired : Notice::Cancelled);
    }

private:
    std::shared_ptr<Shared> shared_;
    std::atomic<int> refs_{1};
};

DatabaseEvent::DatabaseEvent(Connection &connection, QByteArray name, Listener listener)
    : connection_(connection),
      name_(std::move(name)),
      shared_(std::make_shared<Shared>())
{
    shared_->listener = std::move(listener);
}

DatabaseEvent::~DatabaseEvent()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->listener = nullptr;
    }
    Drop();
}

void DatabaseEvent::Arm()
{
    Connection::Impl &connection = connection_.Internals();
    connection.Connect();
    const bool sameAttachment = connection.attachments == attachment_;
    {
        std::lock_guard lock(shared_->mutex);
        if (sameAttachment && shared_->waiting != 0)
            return;
    }
    Drop();
    if (!sameAttachment) {
        // A registration on the previous attachment went with it (without a
        // word when the owner detached it), and a restarted server counts afresh.
        attachment_ = connection.attachments;
        std::lock_guard lock(shared_->mutex);
        shared_->count.reset();
    }
    bool known = false;
    {
        std::lock_guard lock(shared_->mutex);
        known = shared_->count.has_value();
    }
    if (!known)
        LearnCount();
    Register(false);
}

void DatabaseEvent::LearnCount()
{
    Register(true);
    const quint64 id = registration_->id;
    std::unique_lock lock(shared_->mutex);
    const bool answered = shared_->answered.wait_for(lock, kCountAnswerWait, [&] { return shared_->waiting != id; });
    const bool cancelled = answered && !shared_->count;
    if (!answered)
        shared_->count = 0;
    lock.unlock();
    Drop();
    if (cancelled)
        throw DatabaseError(QStringLiteral("O registro do evento foi cancelado"), 0, {}, Description(name_));
}

void DatabaseEvent::Register(bool learning)
{
    std::unique_lock lock(shared_->mutex);
    auto *registration = new Registration(shared_, ++lastId_, learning, EventBlock(name_, shared_->count.value_or(0)));
    shared_->waiting = registration->id;
    lock.unlock();
    Connection::Impl &connection = connection_.Internals();
    try {
        fb::Guarded(Description(name_), [&] {
            const WatchedCall watched(connection);
            fb::Status status;
            registration->events = connection.attachment->queEvents(&status, registration,
                                                                    unsigned(registration->block.size()),
                                                                    registration->block.data());
        });
    } catch (...) {
        lock.lock();
        if (shared_->waiting == registration->id)
            shared_->waiting = 0;
        lock.unlock();
        registration->release();
        throw;
    }
    registration_ = registration;
}

// Releasing a registration cancels it on the server when it still waits; the
// callback that follows is not a notice.
void DatabaseEvent::Drop() noexcept
{
    if (!registration_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->waiting == registration_->id)
            shared_->waiting = 0;
    }
    {
        const WatchedCall watched(connection_.Internals());
        registration_->events->release();
    }
    registration_->release();
    registration_ = nullptr;
}

} // namespace vantro
