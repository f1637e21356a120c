#pragma once
// A CUPS scheduler of the tests' own: configuration, spool, state and logs in
// a temporary folder, reached only through a socket there (CUPS_SERVER). The
// machine's scheduler, its queues, default printer and files are never
// touched, and file devices are allowed here only.
//
//   PrivateCups &cups = PrivateCups::ForThisProcess(); // CUPS_SERVER now points at it
//   PrivateQueue kitchen("KITCHEN", "file://" + dir + "/kitchen.pdf", PrivateCups::kPdfModel); // KITCHEN_<pid>
//
// It runs as the user running the tests (external programs as lp when that is
// root) and ends with the process that started it, even a killed one.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantro::test {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Starts the scheduler and waits until it answers; throws
    // std::runtime_error with the end of its log otherwise.
    void Start();
    // SIGTERM, then SIGKILL after 5 s.
    void Stop();
    // The value for CUPS_SERVER.
    QString Socket() const;
    // model: kPdfModel for a file:// device (the job lands as PDF), "raw" to
    // pass jobs unchanged (socket://127.0.0.1:PORT). Throws
    // std::runtime_error with lpadmin's message.
    static constexpr const char *kPdfModel = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    void AddQueue(const QString &name, const QString &deviceUri, const QString &model) const;
    void RemoveQueue(const QString &name) const;

    // One scheduler for the whole test process, started on first use and
    // stopped at exit; CUPS_SERVER is set for the process and its children.
    static PrivateCups &ForThisProcess();

private:
    QString Path(const QString &name) const { return folder_.filePath(name); }
    void WriteConfiguration() const;
    int Client(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) const;

    QTemporaryDir folder_;
    QProcess scheduler_;
};

// prefix_PID: a queue name that no other test process on the machine uses.
QString QueueName(const QString &prefix);

// A queue on the process's scheduler for the length of a test, named
// QueueName(prefix), removed by the destructor; Created() is false, with the
// reason logged, when it was refused.
class PrivateQueue {
public:
    PrivateQueue(const QString &prefix, const QString &deviceUri, const QString &model);
    ~PrivateQueue();
    PrivateQueue(const PrivateQueue &) = delete;
    PrivateQueue &operator=(const PrivateQueue &) = delete;

    bool Created() const { return created_; }
    const QString &Name() const { return name_; }

private:
    QString name_;
    bool created_ = false;
};

} // namespace vantro::test
