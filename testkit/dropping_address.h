#pragma once
// A loopback port that drops connection attempts, as a dead host or an
// address on another network does: a listener whose accept queue is kept
// full, so the kernel ignores every further SYN and a plain connect waits
// for minutes. Nothing leaves the machine.
//
//   DroppingAddress dead;                     // drops from now on
//   setup.write(dead.Address().toLatin1());   // "127.0.0.1/PORT"
//   dead.Answer(server.Port());               // takes connections, piped to that port
#include <QString>

#include <thread>
#include <vector>

namespace vantro::test {

class DroppingAddress {
public:
    DroppingAddress();
    ~DroppingAddress(); // closes every connection and joins its threads
    DroppingAddress(const DroppingAddress &) = delete;
    DroppingAddress &operator=(const DroppingAddress &) = delete;

    int Port() const { return port_; }
    QString Address() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }
    // From now on connections are taken and each is piped both ways to
    // 127.0.0.1:targetPort. Once only.
    void Answer(int targetPort);

private:
    // On its own thread; the pipes and sockets are its own until it ends.
    void Accept(int targetPort);

    int listener_ = -1;
    int filler_ = -1; // the connection that fills the accept queue
    int port_ = 0;
    std::thread acceptor_;
    std::vector<int> sockets_; // piped connections, shut down at the end
    std::vector<std::thread> pipes_;
};

} // namespace vantro::test
