/*
 * Makes a loopback port that never answers. The constructor binds a listener with backlog 0 and
 * fills its accept queue with a connection of its own, so later connects get no reply. Answer
 * starts a thread that accepts and discards the filler, then pipes each new client both ways to
 * the target port. The destructor shuts the listener to end that thread and shuts every piped
 * socket so the pipes' reads return. It then joins them all and closes the descriptors.
 */
#include "testkit/dropping_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantro::test {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int ConnectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Copies until either side ends, then ends the other direction too.
void Pipe(int from, int to)
{
    char buffer[65536];
    ssize_t got;
    while ((got = read(from, buffer, sizeof buffer)) > 0) {
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = write(to, buffer + sent, size_t(got - sent));
            // A failed write also shuts the source down, so the opposite Pipe, which writes into
            // that socket, fails and ends as well.
            if (wrote <= 0) {
                shutdown(from, SHUT_RDWR);
                return;
            }
            sent += wrote;
        }
    }
    // End of input is passed on by shutting the destination, which the peer reads as end of
    // stream.
    shutdown(to, SHUT_RDWR);
}

} // namespace

DroppingAddress::DroppingAddress()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // Backlog 0: one connection that nobody accepts fills the queue.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener_, 0) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("no loopback listener");
    // The listener was bound to port 0, so the kernel's choice is read back through getsockname.
    port_ = ntohs(address.sin_port);
    filler_ = ConnectTo(port_);
    if (filler_ < 0)
        throw std::runtime_error("the accept queue could not be filled");
}

DroppingAddress::~DroppingAddress()
{
    shutdown(listener_, SHUT_RDWR); // wakes the accepting thread
    if (acceptor_.joinable())
        acceptor_.join();
    // Shutting these down first makes any pipe thread blocked in read return, so the joins below
    // can finish.
    for (const int fd : sockets_)
        shutdown(fd, SHUT_RDWR);
    for (std::thread &pipe : pipes_)
        pipe.join();
    // Closed only after the joins, so no pipe thread is still using a descriptor number.
    for (const int fd : sockets_)
        close(fd);
    close(filler_);
    close(listener_);
}

void DroppingAddress::Answer(int targetPort)
{
    acceptor_ = std::thread([this, targetPort] { Accept(targetPort); });
}

void DroppingAddress::Accept(int targetPort)
{
    const int filler = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); // first in the queue
    if (filler >= 0)
        close(filler);
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return; // the listener was shut down
        const int server = ConnectTo(targetPort);
        sockets_.push_back(client);
        // The client stays in sockets_ and is shut down, so it sees the connection end; the
        // destructor closes it.
        if (server < 0) {
            shutdown(client, SHUT_RDWR);
            continue;
        }
        sockets_.push_back(server);
        pipes_.emplace_back(Pipe, client, server);
        pipes_.emplace_back(Pipe, server, client);
    }
}

} // namespace vantro::test
