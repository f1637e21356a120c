#pragma once
// The program in service mode as a service manager runs it: no display, a
// lock folder of its own, the log on standard error (one file per start).
// Ends with the soak driver, even a killed one. Sampled from /proc.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vantro::soak {

struct ProcessSample {
    long long residentKb = 0;
    int descriptors = 0;
    int threads = 0;
};

// Nothing when the process is gone.
std::optional<ProcessSample> SampleProcess(qint64 pid);
// "FD -> TARGET" of each open descriptor.
QStringList OpenDescriptors(qint64 pid);

class ProgramUnderTest {
public:
    ProgramUnderTest(QString executable, QString root, QString workFolder);
    ~ProgramUnderTest(); // kills what still runs, stops the phones' web server

    void Start();
    qint64 Pid() const;
    QString LogPath() const; // of the latest start
    // SIGKILL, returns once it is gone.
    void Kill();
    // SIGTERM; its exit code, -1 when it crashed or did not end within 30 s.
    int Terminate();

private:
    QString executable_;
    QString root_;
    QString work_;
    int starts_ = 0;
    std::unique_ptr<QProcess> process_;
};

} // namespace vantro::soak
