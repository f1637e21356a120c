/*
 * Checks, before the client library attaches, whether a database server's address takes a TCP
 * connection. ServerOf splits a database string into host and service, ClientDefaultPort supplies
 * the port when none is named, and Connect tries a non-blocking connect bounded by the time-out,
 * sorting the result into accepted, refused or silent. ProbeServer turns a refusal or silence into
 * ServerUnreachable and records silent addresses in a mutex-guarded map, so later probes within
 * the time-out fail without waiting. ProbeLocalServer asks the same of the loopback address,
 * counting anything but a refusal as listening.
 */
#include "db/server_probe.h"

#include "db/database_log.h"
#include "db/firebird_client.h"

#include <QHash>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantro {

namespace {

using Clock = std::chrono::steady_clock;

struct Endpoint {
    QString host;
    QString service; // a port number or a service name
    QString Name() const { return service.isEmpty() ? host : host + QLatin1Char('/') + service; }
};

// "HOST/PORT:PATH" and "HOST:PATH"; URL and IPv6 forms, plain paths and
// drive letters are not probed.
std::optional<Endpoint> ServerOf(const QString &database)
{
    // Worked case: "db1/3051:/data/x.fdb" gives address "db1/3051" and then host "db1" with
    // service "3051"; "db1:/data/x.fdb" gives host "db1" and an empty service. A colon at index 1
    // ("C:\x.fdb"), at index 0, or none at all (-1) all fail the colon <= 1 test, so no endpoint
    // is returned.
    const QString trimmed = database.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('[')) || colon <= 1
        || trimmed.mid(colon).startsWith(QLatin1String("://")))
        return std::nullopt;
    const QString address = trimmed.left(colon);
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Endpoint{address, {}};
    return Endpoint{address.left(slash), address.mid(slash + 1)};
}

// The port the client library would use when the string names none.
QByteArray ClientDefaultPort()
{
    // A positive RemoteServicePort wins, then a non-empty RemoteServiceName, then "3050". The name
    // is copied into a QByteArray before release, so it stays usable after the configuration
    // interface is let go.
    Firebird::IFirebirdConf *conf = fb::Master()->getConfigManager()->getFirebirdConf();
    const long long port = conf->asInteger(conf->getKey("RemoteServicePort"));
    const QByteArray name = conf->asString(conf->getKey("RemoteServiceName"));
    conf->release();
    if (port > 0)
        return QByteArray::number(port);
    return name.isEmpty() ? QByteArray("3050") : name;
}

// Owns a descriptor, closed on destruction, and fd_ is negative when socket() failed. Non-blocking
// makes connect return EINPROGRESS instead of waiting out the system's retries, and close-on-exec
// keeps child processes from inheriting it.
class Socket {
public:
    explicit Socket(const addrinfo &address)
        : fd_(socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol))
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

enum class Answer { Accepted, Refused, Silent };

struct Outcome {
    Answer answer;
    int error = 0; // errno of a refusal
};

// Only the first address getaddrinfo returns is tried.
Outcome Connect(const addrinfo &address, int timeoutSeconds)
{
    const Socket socket(address);
    if (socket.fd() < 0)
        return {Answer::Refused, errno};
    // A connect may complete at once, as it can on loopback.
    if (connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0)
        return {Answer::Accepted};
    if (errno != EINPROGRESS)
        return {Answer::Refused, errno};
    // A signal (a child process ending) does not cut the wait short.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    // The wait is recomputed from a fixed deadline on each pass, so a poll cut short by EINTR
    // resumes with only the time left. Rounding up turns 0.4 ms left into 1 ms instead of an
    // immediate return, and an overrun is clamped to 0.
    pollfd wait{socket.fd(), POLLOUT, 0};
    int ready;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        ready = poll(&wait, 1, int(std::max<long long>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return {Answer::Silent};
    int error = 0;
    socklen_t length = sizeof error;
    // After POLLOUT, SO_ERROR holds the connect's own result: 0 means it succeeded, otherwise it
    // is the errno of the refusal, such as ECONNREFUSED. A failed poll keeps poll's errno.
    if (ready < 0 || getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return {Answer::Refused, errno};
    return {error == 0 ? Answer::Accepted : Answer::Refused, error};
}

std::mutex silentMutex;
// Keyed by "host/port" with the default port already filled in, so "db1:x" and "db1/3050:x" share
// one entry when the default is 3050.
QHash<QString, Clock::time_point> silentUntil; // by host and port

// As the client library reports a network failure (isc_network_error).
[[noreturn]] void Unreachable(const Endpoint &server, const QString &why)
{
    throw ServerUnreachable(QStringLiteral("Unable to complete network request to host \"%1\".\n-%2")
                                .arg(server.Name(), why),
                            -902, QStringLiteral("08006"));
}

QString NoAnswer(int timeoutSeconds)
{
    return QStringLiteral("No answer within %1 s (connect time-out)").arg(timeoutSeconds);
}

} // namespace

bool IsLocalPath(const QString &database)
{
    const QString trimmed = database.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('[')) && !trimmed.contains(QLatin1String("://"))
           && (colon < 0 || colon == 1 || trimmed.startsWith(QLatin1Char('/')));
}

// A port that takes the connection but stays silent counts as a server: it
// may be one that is frozen, and an in-process engine must not open its files.
LocalServer ProbeLocalServer(int timeoutSeconds)
{
    const QByteArray port = ClientDefaultPort();
    LocalServer server{QStringLiteral("127.0.0.1/") + QString::fromUtf8(port)};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (getaddrinfo("127.0.0.1", port.constData(), &hints, &found) != 0)
        return server;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    // A failed resolution leaves listening false.
    server.listening = Connect(*found, timeoutSeconds).answer != Answer::Refused;
    return server;
}

void ProbeServer(const QString &database, int timeoutSeconds)
{
    const std::optional<Endpoint> server = ServerOf(database);
    if (!server)
        return;
    const QByteArray port = server->service.isEmpty() ? ClientDefaultPort() : server->service.toUtf8();
    // The lock is held only for the look-up and not during Connect, so one probe's wait does not
    // hold up probes of other addresses. Throwing inside the block releases it through lock_guard.
    const QString key = server->host + QLatin1Char('/') + QString::fromUtf8(port);
    {
        std::lock_guard lock(silentMutex);
        const auto until = silentUntil.constFind(key);
        if (until != silentUntil.cend() && Clock::now() < *until)
            Unreachable(*server, NoAnswer(timeoutSeconds));
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(server->host.toUtf8().constData(), port.constData(), &hints, &found) != 0)
        return; // a name or service the client library resolves (or reports) itself
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    const Outcome outcome = Connect(*found, timeoutSeconds);
    std::lock_guard lock(silentMutex);
    if (outcome.answer == Answer::Silent) {
        silentUntil.insert(key, Clock::now() + std::chrono::seconds(timeoutSeconds));
        qCWarning(databaseLog).noquote() << "servidor de banco" << key << "não respondeu em" << timeoutSeconds << "s";
        Unreachable(*server, NoAnswer(timeoutSeconds));
    }
    // An address that answered again, by accepting or by refusing, loses its silent mark, so the
    // next probe connects normally.
    silentUntil.remove(key);
    if (outcome.answer == Answer::Refused)
        Unreachable(*server, QStringLiteral("Failed to establish a connection: ")
                                 + QString::fromLocal8Bit(std::strerror(outcome.error)));
}

} // namespace vantro
