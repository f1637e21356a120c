#include "print/fd_channel.h"

#include "print/dispatch.h"
#include "print/system_error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vantro {

namespace {

// A pipe whose reader went away raises SIGPIPE, which would end the program:
// block it for this thread during the write and drop the one it raised.
ssize_t WriteWithoutSigpipe(int fd, const char *data, size_t size)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

bool IsSocket(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

FdChannel::FdChannel(int fd, QString display) : fd_(fd), display_(std::move(display)), socket_(IsSocket(fd)) {}

FdChannel::~FdChannel()
{
    if (fd_ < 0)
        return;
    if (socket_) {
        const linger reset{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd_);
}

FdChannel::FdChannel(FdChannel &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      display_(std::move(other.display_)),
      socket_(other.socket_),
      written_(other.written_)
{
}

void FdChannel::Fail(const QString &what, int error) const
{
    throw PrintError(QStringLiteral("Falha ao %1 %2: %3").arg(what, display_, SystemErrorText(error)));
}

void FdChannel::TimedOut() const
{
    throw PrintError(QStringLiteral("Tempo esgotado ao enviar para %1").arg(display_));
}

bool FdChannel::WaitFor(short events, QDeadlineTimer deadline) const
{
    for (;;) {
        pollfd wanted{fd_, events, 0};
        const int ready = ::poll(&wanted, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready >= 0)
            return ready > 0; // an error or hang-up counts as ready: the next call reports it
        if (errno != EINTR)
            Fail(QStringLiteral("aguardar"), errno);
    }
}

void FdChannel::Write(const QByteArray &bytes, QDeadlineTimer deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(POLLOUT, deadline))
            TimedOut();
        const char *from = bytes.constData() + done;
        const size_t size = size_t(bytes.size() - done);
        const ssize_t written = socket_ ? ::send(fd_, from, size, MSG_NOSIGNAL) : WriteWithoutSigpipe(fd_, from, size);
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            Fail(QStringLiteral("enviar para"), errno);
        done += std::max<ssize_t>(written, 0);
        written_ += std::max<ssize_t>(written, 0);
    }
}

std::optional<char> FdChannel::ReadByte(QDeadlineTimer deadline)
{
    while (WaitFor(POLLIN, deadline)) {
        char byte = 0;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1)
            return byte;
        // A printer that closed or reset the connection will not answer;
        // a device may read as empty when nothing waits.
        if (got == 0 && socket_)
            Fail(QStringLiteral("ler de"), ECONNRESET);
        if (got == 0)
            return std::nullopt;
        if (errno != EAGAIN && errno != EINTR)
            Fail(QStringLiteral("ler de"), errno);
    }
    return std::nullopt;
}

void FdChannel::Finish(QDeadlineTimer deadline)
{
    // Written is not yet taken: a printer that stopped reading leaves the
    // ticket in the socket's queue.
    for (int pending = 1; socket_;) {
        if (ioctl(fd_, SIOCOUTQ, &pending) < 0)
            Fail(QStringLiteral("enviar para"), errno);
        if (pending == 0)
            break;
        if (deadline.hasExpired())
            TimedOut();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A reset by the printer also empties the queue: it shows only here.
    int error = 0;
    socklen_t size = sizeof error;
    if (socket_ && getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
        Fail(QStringLiteral("enviar para"), error);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) < 0 && errno != EINTR)
        Fail(QStringLiteral("fechar"), errno);
}

} // namespace vantro
