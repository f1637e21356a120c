#pragma once
// Waiting for a named database event (POST_EVENT in a trigger) on one
// connection. The server answers a registration once, so it is made again
// before each use (Arm); postings in between are not lost, since each
// registration carries the count the previous answer reported and the server
// answers at once when its own count is higher.
#include <QByteArray>
#include <functional>
#include <memory>

namespace vantro {

class Connection;

class DatabaseEvent {
public:
    enum class Notice {
        Fired,     // posted and committed since the count the registration carried
        Cancelled, // the server went away or dropped the link: re-attach, then Arm again
    };
    // Called at most once per Arm, as a rule on the client library's event
    // thread: hand the notice on (a queued signal) and return. It runs under
    // this object's lock, so calling this object from it deadlocks.
    using Listener = std::function<void(Notice)>;

    // The connection must outlive this object.
    DatabaseEvent(Connection &connection, QByteArray name, Listener listener);
    // Cancels a waiting registration; the listener is not called any more.
    ~DatabaseEvent();
    DatabaseEvent(const DatabaseEvent &) = delete;
    DatabaseEvent &operator=(const DatabaseEvent &) = delete;

    // Registers for the next posting, unless a registration on the current
    // attachment is still waiting; connects first when needed. On an
    // attachment it has not registered on (the first, or a new one after a
    // reconnect) it first learns the server's count, so postings made before
    // do not fire. Raises DatabaseError.
    void Arm();

private:
    struct Shared;
    class Registration;
    void Register(bool learning);
    void LearnCount();
    void Drop() noexcept;

    Connection &connection_;
    QByteArray name_;
    std::shared_ptr<Shared> shared_;
    Registration *registration_ = nullptr; // the latest, answered or not
    long long attachment_ = 0;             // the connection's attachment it was made on
    quint64 lastId_ = 0;
};

} // namespace vantro
