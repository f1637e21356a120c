#pragma once
// An open port (raw TCP connection, device, pipe or file) written and read
// with deadlines, so a printer that stops reading cannot hold the caller.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

namespace vantro {

class FdChannel {
public:
    // Takes a descriptor opened non-blocking; display names the port in messages.
    FdChannel(int fd, QString display);
    // Not finished: closed abortively, so a socket's unsent bytes are dropped
    // instead of reaching the printer after the caller has given up.
    ~FdChannel();
    FdChannel(FdChannel &&other) noexcept;
    FdChannel(const FdChannel &) = delete;
    FdChannel &operator=(const FdChannel &) = delete;
    FdChannel &operator=(FdChannel &&) = delete;

    // Throws PrintError on a write error or when the deadline passes first.
    void Write(const QByteArray &bytes, QDeadlineTimer deadline);
    // Empty when nothing came before the deadline. Throws PrintError when the
    // printer closed or reset the connection, or the read failed.
    std::optional<char> ReadByte(QDeadlineTimer deadline);
    // Waits until the other end has acknowledged every byte (sockets), then
    // closes. Throws PrintError when the deadline passes first or close fails.
    void Finish(QDeadlineTimer deadline);
    // Bytes handed to the port so far: any of them may have reached the printer.
    qint64 Written() const { return written_; }

private:
    bool WaitFor(short events, QDeadlineTimer deadline) const;
    [[noreturn]] void Fail(const QString &what, int error) const;
    [[noreturn]] void TimedOut() const;

    int fd_;
    QString display_;
    bool socket_;
    qint64 written_ = 0;
};

} // namespace vantro
