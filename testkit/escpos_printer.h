#pragma once
// A simulated ESC/POS network printer on 127.0.0.1 (a port no other printer
// of the process had): it parses the commands it receives, keeps each
// connection's text decoded by the code page selected at the time, answers
// real-time status queries, and can be told to refuse connections, to accept
// them and never read, to leave them unanswered as a printer gone from the
// network, to stop reading after the status query, to reset a connection in
// the middle of a ticket, or to report paper out, cover open or little paper.
// One that confirms answers GS r 1 in order, after the bytes before it; many
// compatible printers answer the status only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace vantro::test {

class EscPosPrinter {
public:
    enum class Kind {
        Confirms,   // answers the status and GS r 1
        StatusOnly, // answers the status, never GS r 1
    };
    // Back to Ready from Stalled or Gone, it drops what it held unread, as a
    // printer switched off and on.
    enum class Mode {
        Ready,
        Refusing, // not listening: connections are refused
        Stalled,  // accepts and never reads
        Gone,     // its accept queue full: connection attempts go unanswered; open ones read nothing
    };
    struct Condition {
        bool paperOut = false;
        bool coverOpen = false;
        bool paperNearEnd = false;
        bool answersStatus = true;
        // Answers the real-time status, then reads nothing more: a small
        // ticket still fits in the connection's buffers.
        bool stopsReadingAfterStatus = false;
        // Resets the connection once the first line of a ticket is printed.
        bool dropsMidTicket = false;
    };
    // One connection, from accept to close.
    struct Job {
        QByteArray bytes;
        QStringList lines;                            // each decoded by the code page selected when it was printed
        QList<int> codePages;                         // ESC t tables, in order
        int initialisations = 0;                      // ESC @
        QList<int> feeds;                             // ESC d lines
        QStringList cuts;                             // "full" or "partial" (GS V)
        QList<int> beeps;                             // ESC B sounds, per command
        std::chrono::steady_clock::time_point closed; // when the connection ended
        int statusQueries = 0;                        // DLE EOT
        int processedQueries = 0;                     // GS r 1, answered once the bytes before it are processed
    };

    explicit EscPosPrinter(Kind kind = Kind::Confirms);
    ~EscPosPrinter();
    EscPosPrinter(const EscPosPrinter &) = delete;
    EscPosPrinter &operator=(const EscPosPrinter &) = delete;

    quint16 Port() const { return port_; }
    // socket://127.0.0.1:PORT, then "?options" when given.
    QString Uri(const QString &options = {}) const;

    // Takes effect before it returns.
    void SetMode(Mode mode);
    void SetCondition(const Condition &condition);
    // A fault named as test tables name it, in place of the one before:
    // "online" (none), "paper out", "cover open", "paper near end",
    // "stalled" (reads nothing after the status), "stalled after answering"
    // (reads nothing at all), "dropped mid-ticket", "off" (refuses
    // connections), "gone from the network". Throws for any other name.
    void Inflict(const QString &fault);

    // Connections the client has closed, in order.
    QList<Job> Jobs() const;
    // Waits until that many jobs are done; false when they are not after
    // timeoutMs, a bound that only keeps a lost job from hanging the test.
    bool WaitForJobs(int count, int timeoutMs = 30000) const;
    // Most connections open at one moment.
    int PeakConnections() const;

private:
    struct Client;
    void Run();
    void Listen(int backlog = 8);
    void ListenUnanswered();
    void StopListening();
    void Switch(Mode mode, std::list<Client> &clients);
    void Accept();
    void Serve(Client &client);
    void Apply(Client &client, QByteArray &reply);
    std::optional<char> StatusAnswer(int n) const; // none when told not to answer

    const Kind kind_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Mode mode_ = Mode::Ready;
    Mode applied_ = Mode::Ready;
    Condition condition_;
    QList<Job> jobs_;
    int peak_ = 0;
    bool stopping_ = false;

    quint16 port_ = 0;
    int listener_ = -1;
    int filler_ = -1; // the connection that fills the accept queue while Gone
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace vantro::test
