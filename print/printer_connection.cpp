/*
 * Opens a raw TCP connection to a network printer within a single deadline. The host name is
 * looked up on a detached thread, because getaddrinfo cannot be cut short. The caller waits on the
 * shared Lookup only until the deadline. Each returned address is then tried in turn with a
 * non-blocking connect, and the errno of the last attempt decides which PrintError is thrown.
 */
#include "print/printer_connection.h"

#include "print/dispatch.h"
#include "print/print_log.h"
#include "print/system_error.h"

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantro {

namespace {

// getaddrinfo has no time-out: it runs on a thread of its own, which may
// outlive the caller's wait.
struct Lookup {
    // The lookup thread and the waiting caller share these fields, and both take this mutex to use
    // them. The shared_ptr keeps the Lookup alive until whichever of the two lets go last.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int status = 0;
    addrinfo *addresses = nullptr;
    ~Lookup()
    {
        if (addresses)
            freeaddrinfo(addresses);
    }
};

// Returns null when the deadline passes before getaddrinfo finishes. A result that arrives later
// is still stored and is freed with the Lookup.
std::shared_ptr<Lookup> Resolve(const QString &host, quint16 port, QDeadlineTimer deadline)
{
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name = host.toStdString(), service = std::to_string(port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int status = getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
        const std::lock_guard guard(lookup->mutex);
        lookup->status = status;
        lookup->addresses = found;
        lookup->done = true;
        lookup->finished.notify_all();
    }).detach();
    std::unique_lock wait(lookup->mutex);
    // The predicate covers both a spurious wake-up and a lookup that finished before the wait
    // began.
    if (!lookup->finished.wait_for(wait, deadline.remainingTimeAsDuration(), [&] { return lookup->done; }))
        return nullptr;
    return lookup;
}

// 0 when connected, else the errno of the failure (ETIMEDOUT at the deadline).
int Connect(int fd, const addrinfo &address, QDeadlineTimer deadline)
{
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    // EINPROGRESS is the normal reply of a non-blocking socket, and writability then signals the
    // outcome. Any other errno is a failure reported at once.
    if (errno != EINPROGRESS)
        return errno;
    pollfd wanted{fd, POLLOUT, 0};
    int ready = 0;
    do {
        // The time-out is recomputed from the deadline on each retry, so a poll interrupted by a
        // signal never extends the total wait.
        ready = ::poll(&wanted, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return ready == 0 ? ETIMEDOUT : errno;
    int error = 0;
    socklen_t size = sizeof error;
    // Writability only means the attempt ended. SO_ERROR tells whether it connected (0) or failed,
    // for example with ECONNREFUSED.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    return error;
}

} // namespace

FdChannel ConnectToPrinter(const QString &host, quint16 port, const QString &display, QDeadlineTimer deadline)
{
    const std::shared_ptr<Lookup> lookup = Resolve(host, port, deadline);
    if (!lookup || lookup->status != 0)
        throw PrintError(QStringLiteral("Endereço da impressora não encontrado (%1)").arg(display));
    // Stays ETIMEDOUT when the deadline expires before any address is tried.
    int error = ETIMEDOUT;
    for (const addrinfo *address = lookup->addresses; address && !deadline.hasExpired(); address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // The descriptor is handed to the channel before the connect, whichever way the attempt
        // ends.
        FdChannel channel(fd, display);
        error = Connect(fd, *address, deadline);
        if (error == 0)
            return channel;
        qCDebug(lcPrint).noquote() << display << SystemErrorText(error);
    }
    // Only the last attempt counts. For example, if the first address is refused and the second
    // times out, error is ETIMEDOUT and the message says "desligada".
    if (error == ECONNREFUSED)
        throw PrintError(QStringLiteral("Impressora ocupada ou recusando conexões (%1)").arg(display));
    throw PrintError(QStringLiteral("Impressora desligada ou fora da rede (%1)").arg(display));
}

} // namespace vantro
