/*
 * Joins a pseudo-terminal to a TCP connection on the loopback printer port, so bytes written to
 * the terminal's device path reach the printer and its replies come back. The constructor opens
 * both ends and starts a thread running Relay; the destructor raises stopping_, joins that thread,
 * then closes the descriptors.
 */
#include "tests/print/device_bridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace vantro::test {

namespace {

// False when the source has nothing more now.
bool Copy(int from, int to)
{
    char buffer[4096];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    // write may take only part of the buffer, so the rest is sent until all of it is out.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::write(to, buffer + sent, size_t(got - sent));
        if (n < 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

DeviceBridge::DeviceBridge(quint16 printerPort)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("pseudo-terminal");
    path_ = QString::fromLocal8Bit(ptsname(master_));
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    tcgetattr(slave_, &mode);
    // Raw mode, so bytes pass through the terminal without line editing or translation.
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);

    printer_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(printerPort);
    if (::connect(printer_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("printer");
    thread_ = std::thread([this] { Relay(); });
}

DeviceBridge::~DeviceBridge()
{
    stopping_ = true;
    thread_.join();
    ::close(printer_);
    ::close(slave_);
    ::close(master_);
}

void DeviceBridge::Relay()
{
    for (;;) {
        pollfd ends[2] = {{master_, POLLIN, 0}, {printer_, POLLIN, 0}};
        // The 50 ms wait lets the loop see stopping_; it returns only after a quiet poll, so data
        // still arriving is relayed first.
        if (::poll(ends, 2, 50) == 0 && stopping_)
            return;
        if (ends[0].revents & POLLIN)
            Copy(master_, printer_);
        if (ends[1].revents & POLLIN)
            Copy(printer_, master_);
    }
}

} // namespace vantro::test
