/*
 * Simulates an ESC/POS network printer on loopback. A single thread, Run, polls a wake pipe, the
 * listener and the connections. Apply parses each connection's bytes into its Job and answers
 * status queries from condition_, and Serve stores the Job in jobs_ when the connection ends.
 * SetMode and Inflict set mode_ and condition_ under mutex_ from other threads and write a wake
 * byte. Run then applies the mode through Switch and signals changed_, which also wakes anyone
 * waiting for jobs.
 */
#include "testkit/escpos_printer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vantro::test {

namespace {

// The character tables of the ESC t command, as the printer knows them.
const char *TableCharset(int table)
{
    // Any table number not listed falls back to CP437, the same as table 0.
    switch (table) {
    case 2:
        return "CP850";
    case 3:
        return "CP860";
    case 16:
        return "CP1252";
    case 19:
        return "CP858";
    }
    return "CP437"; // table 0, the printer's own
}

QString Decode(const QByteArray &bytes, int table)
{
    // Converts one byte at a time, so a byte the table cannot map becomes only one U+FFFD and the
    // rest of the line is kept.
    const iconv_t converter = iconv_open("UTF-8", TableCharset(table));
    QString text;
    for (char byte : bytes) {
        char in[1] = {byte};
        char out[8];
        char *inPointer = in;
        char *outPointer = out;
        size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1))
            text += QChar::ReplacementCharacter;
        else
            text += QString::fromUtf8(out, outPointer - out);
    }
    iconv_close(converter);
    return text;
}

// Bytes of the command (or text byte) that starts the buffer; more than the
// buffer holds while a command is incomplete.
int CommandLength(const QByteArray &in)
{
    switch (static_cast<unsigned char>(in[0])) {
    case 0x1B:
        // An ESC with nothing after it asks for 2 bytes, so the caller waits for more. ESC @ is 2
        // bytes, ESC B is 4 and every other ESC is 3. For example, a lone ESC byte gives 2 > 1, so
        // Apply keeps it for the next read.
        return in.size() < 2 ? 2 : in[1] == '@' ? 2 : in[1] == 'B' ? 4 : 3;
    case 0x1D:
    case 0x10:
        return 3;
    }
    return 1;
}

} // namespace

// Holds per-connection state between reads. unparsed holds a command split across reads, line
// holds the text since the last newline, and table is the ESC t table in force.
struct EscPosPrinter::Client {
    int fd;
    Job job;
    QByteArray unparsed;
    QByteArray line;
    int table = 0;
    bool stalled = false; // reads nothing more
    bool dropped = false; // to be reset
};

EscPosPrinter::EscPosPrinter(Kind kind) : kind_(kind)
{
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    Listen();
    thread_ = std::thread([this] { Run(); });
}

EscPosPrinter::~EscPosPrinter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The wake byte makes Run's poll return, and Run checks stopping_ at the top of its loop.
    const char wake = 0;
    (void)::write(wake_[1], &wake, 1);
    thread_.join();
    StopListening();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

QString EscPosPrinter::Uri(const QString &options) const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port_) + (options.isEmpty() ? QString() : '?' + options);
}

void EscPosPrinter::Listen(int backlog)
{
    // What a program learns of a printer it keeps by port: a printer made
    // later in the same process must not stand where another one stood.
    static std::mutex portsMutex;
    static std::set<quint16> portsUsed;
    const std::lock_guard ports(portsMutex);
    // port_ is 0 only on the first call, when the kernel picks the port. A port this process
    // already used is rebound, and the port from the 101st try is kept regardless. Later calls
    // from Switch rebind the same port_, with SO_REUSEADDR set.
    for (int tries = 0;; ++tries) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // A printer's buffer is small: a stalled one fills after a few kilobytes.
        const int small = 1;
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, backlog) != 0)
            throw std::runtime_error("listen");
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size);
        const quint16 port = ntohs(address.sin_port);
        if (port_ != 0 || portsUsed.insert(port).second || tries == 100) {
            port_ = port;
            return;
        }
        ::close(listener_);
    }
}

void EscPosPrinter::ListenUnanswered()
{
    // Backlog 0 plus one connection of its own fills the accept queue. Run does not accept in Gone
    // mode, so further connects go unanswered.
    Listen(0);
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (::connect(filler_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("the accept queue could not be filled");
}

void EscPosPrinter::StopListening()
{
    for (int *fd : {&filler_, &listener_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void EscPosPrinter::SetMode(Mode mode)
{
    std::unique_lock lock(mutex_);
    mode_ = mode;
    const char wake = 0;
    (void)::write(wake_[1], &wake, 1);
    // Blocks until Run has switched modes and set applied_. It returns at once if the mode was
    // already applied.
    changed_.wait(lock, [&] { return applied_ == mode; });
}

void EscPosPrinter::SetCondition(const Condition &condition)
{
    const std::lock_guard lock(mutex_);
    condition_ = condition;
}

void EscPosPrinter::Inflict(const QString &fault)
{
    static const QStringList known{"online",
                                   "paper out",
                                   "cover open",
                                   "paper near end",
                                   "stalled",
                                   "stalled after answering",
                                   "dropped mid-ticket",
                                   "off",
                                   "gone from the network"};
    if (!known.contains(fault))
        throw std::invalid_argument("unknown printer fault: " + fault.toStdString());
    // Each fault starts from a fresh Condition, so a call clears the effects of the one before;
    // "online" keeps only the defaults and Ready.
    Condition condition;
    condition.paperOut = fault == QLatin1String("paper out");
    condition.coverOpen = fault == QLatin1String("cover open");
    condition.paperNearEnd = fault == QLatin1String("paper near end");
    condition.stopsReadingAfterStatus = fault == QLatin1String("stalled");
    condition.dropsMidTicket = fault == QLatin1String("dropped mid-ticket");
    // The condition is set before the mode, so connections taken after the switch already see it.
    SetCondition(condition);
    SetMode(fault == QLatin1String("off")                       ? Mode::Refusing
            : fault == QLatin1String("stalled after answering") ? Mode::Stalled
            : fault == QLatin1String("gone from the network")   ? Mode::Gone
                                                                : Mode::Ready);
}

QList<EscPosPrinter::Job> EscPosPrinter::Jobs() const
{
    const std::lock_guard lock(mutex_);
    return jobs_;
}

bool EscPosPrinter::WaitForJobs(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return jobs_.size() >= count; });
}

int EscPosPrinter::PeakConnections() const
{
    const std::lock_guard lock(mutex_);
    return peak_;
}

std::optional<char> EscPosPrinter::StatusAnswer(int n) const
{
    const std::lock_guard lock(mutex_);
    const Condition &c = condition_;
    if (!c.answersStatus)
        return std::nullopt;
    // Answers DLE EOT n with 0x12 plus status bits. With the cover open, n 1 gives 0x1A. With
    // paper out, n 4 gives 0x72, and with paper near end it gives 0x1E. Any other n gives 0x12.
    int bits = 0;
    if (n == 1 && (c.paperOut || c.coverOpen))
        bits = 0x08; // off line
    else if (n == 2)
        bits = (c.coverOpen ? 0x04 : 0) | (c.paperOut ? 0x20 : 0);
    else if (n == 4)
        bits = (c.paperNearEnd ? 0x0C : 0) | (c.paperOut ? 0x60 : 0);
    return char(0x12 | bits);
}

// Consumes the complete commands and text at the front of the unparsed bytes.
void EscPosPrinter::Apply(Client &client, QByteArray &reply)
{
    QByteArray &in = client.unparsed;
    Job &job = client.job;
    for (;;) {
        if (in.isEmpty())
            return;
        const auto at = [&](int i) { return static_cast<unsigned char>(in[i]); };
        const unsigned char first = at(0);
        const int needed = CommandLength(in);
        if (in.size() < needed)
            return;
        if (first == 0x1B && at(1) == '@') {
            ++job.initialisations;
            // ESC @ resets the table to 0, so text after it decodes as CP437 until the next ESC t.
            client.table = 0;
        } else if (first == 0x1B && at(1) == 't') {
            client.table = at(2);
            job.codePages << client.table;
        } else if (first == 0x1B && at(1) == 'd') {
            job.feeds << at(2);
        } else if (first == 0x1B && at(1) == 'B') {
            job.beeps << at(2);
        } else if (first == 0x1D && at(1) == 'V') {
            job.cuts << (at(2) % 2 == 0 ? QStringLiteral("full") : QStringLiteral("partial"));
        } else if (first == 0x10 && at(1) == 0x04) {
            ++job.statusQueries;
            if (const std::optional<char> answer = StatusAnswer(at(2)))
                reply += *answer;
            // The answer is queued before stalling, so Serve still sends it. Only n 4 with
            // stopsReadingAfterStatus stalls the client.
            const std::lock_guard lock(mutex_);
            client.stalled = at(2) == 4 && condition_.stopsReadingAfterStatus;
        } else if (first == 0x1D && at(1) == 'r') {
            ++job.processedQueries;
            const std::lock_guard lock(mutex_);
            // Only printers of Kind::Confirms answer GS r; others count the query and stay silent.
            if (condition_.answersStatus && kind_ == Kind::Confirms)
                reply += char(condition_.paperNearEnd ? 0x03 : 0); // paper sensors; 0: paper present
        } else if (first == '\n') {
            // The whole line decodes with the table in force at its newline, so an ESC t in
            // mid-line also applies to the bytes before it.
            job.lines << Decode(client.line, client.table);
            client.line.clear();
            const std::lock_guard lock(mutex_);
            // Checked at every newline, so dropsMidTicket ends the connection after its first
            // complete line.
            client.dropped = condition_.dropsMidTicket;
        } else if (first != '\r') {
            client.line += char(first);
        }
        in.remove(0, needed);
        // Parsing stops here, and any bytes left in unparsed are not applied.
        if (client.stalled || client.dropped)
            return;
    }
}

void EscPosPrinter::Serve(Client &client)
{
    // Everything that has arrived, so a sender that already closed is seen to.
    char buffer[4096];
    ssize_t got = 0;
    // Reads until the non-blocking socket reports EAGAIN, end of stream or an error, or until the
    // client stalls or drops. Any reply goes out after each read.
    while (!client.stalled && !client.dropped && (got = ::read(client.fd, buffer, sizeof buffer)) > 0) {
        client.job.bytes.append(buffer, got);
        client.unparsed.append(buffer, got);
        QByteArray reply;
        Apply(client, reply);
        if (!reply.isEmpty())
            (void)::send(client.fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
    }
    // A stalled client stays open and unread, and EAGAIN means the sender may still write. Any
    // other outcome ends the job.
    if (client.stalled || (!client.dropped && got < 0 && errno == EAGAIN))
        return;
    if (client.dropped) { // what it had not read is lost
        // A linger with zero timeout makes close reset the connection instead of ending it
        // cleanly.
        const linger reset{1, 0};
        setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (!client.line.isEmpty())
        client.job.lines << Decode(client.line, client.table);
    ::close(client.fd);
    client.fd = -1;
    client.job.closed = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex_);
    jobs_ << client.job;
    changed_.notify_all();
}

// Connections held unread are dropped once it reads again; the listener
// changes only between taking connections, leaving them unanswered and
// refusing them.
void EscPosPrinter::Switch(Mode mode, std::list<Client> &clients)
{
    // Held connections are closed without recording their jobs.
    if (applied_ == Mode::Stalled || applied_ == Mode::Gone) {
        for (Client &client : clients)
            ::close(client.fd);
        clients.clear();
    }
    const auto takes = [](Mode m) { return m == Mode::Ready || m == Mode::Stalled; };
    // Ready and Stalled share one listener, so switching between them keeps it. Any other change
    // stops the listener and then listens anew, with a filled queue for Gone. Refusing gets no
    // listener at all.
    if (!takes(applied_) || !takes(mode)) {
        StopListening();
        if (takes(mode))
            Listen();
        else if (mode == Mode::Gone)
            ListenUnanswered();
    }
    const std::lock_guard lock(mutex_);
    applied_ = mode;
    changed_.notify_all();
}

void EscPosPrinter::Run()
{
    std::list<Client> clients;
    for (;;) {
        Mode mode;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            mode = mode_;
        }
        if (mode != applied_)
            Switch(mode, clients);

        // The wake pipe comes first and the listener, when watched, comes second; watched[1] below
        // relies on this order.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
        const bool accepting = listener_ >= 0 && mode != Mode::Gone;
        if (accepting)
            watched.push_back({listener_, POLLIN, 0});
        // Only Ready reads connections; in Stalled mode they are accepted and held unread.
        if (mode == Mode::Ready) {
            for (const Client &client : clients) {
                if (!client.stalled)
                    watched.push_back({client.fd, POLLIN, 0});
            }
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        char drained[64];
        while (::read(wake_[0], drained, sizeof drained) > 0) {
        }
        // Connections that ended go before new ones are counted: a sender
        // closes before the next one connects, and both may be seen at once.
        if (mode == Mode::Ready) {
            // Every connection is served, not just those poll flagged. A read with nothing waiting
            // returns EAGAIN and leaves the connection open.
            for (Client &client : clients)
                Serve(client);
            clients.remove_if([](const Client &client) { return client.fd < 0; });
        }
        if (accepting && (watched[1].revents & POLLIN)) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                clients.push_back(Client{fd, {}, {}, {}, 0});
                const std::lock_guard lock(mutex_);
                // peak_ counts the connections held at once, including stalled and unserved ones.
                peak_ = std::max(peak_, int(clients.size()));
            }
        }
    }
    for (Client &client : clients)
        ::close(client.fd);
}

} // namespace vantro::test
