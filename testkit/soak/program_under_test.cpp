/*
 * Runs the program as a child process with a pared-down environment and one log per start, and
 * reads its resident memory, descriptors and threads from /proc. Start may be called again after
 * Kill or Terminate. Each start takes the next log number, which LogPath follows. SampleProcess
 * gives nothing once /proc can no longer be read for the pid, and callers treat that as the
 * program being gone.
 */
#include "testkit/soak/program_under_test.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>

namespace vantro::soak {

namespace {

int CountDescriptors(qint64 pid)
{
    // Counts the entries of /proc/PID/fd, skipping the dot entries; -1 when the folder cannot be
    // opened.
    DIR *dir = opendir(QByteArray("/proc/" + QByteArray::number(pid) + "/fd").constData());
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count;
}

long long StatusValue(const QByteArray &status, const QByteArray &key)
{
    // The search is for "\nKey:", so a key cannot match the tail of another line's key; the caller
    // prepends a newline so that the first line can match too. For "VmRSS:   1234 kB" it returns
    // 1234, the first word after the colon.
    const int at = status.indexOf("\n" + key + ":");
    if (at < 0)
        return -1;
    const int end = status.indexOf('\n', at + 1);
    return status.mid(at + key.size() + 2, end - at - key.size() - 2).simplified().split(' ').value(0).toLongLong();
}

} // namespace

QStringList OpenDescriptors(qint64 pid)
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    QStringList targets;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        targets << entry.fileName() + QStringLiteral(" -> ") + entry.symLinkTarget();
    return targets;
}

std::optional<ProcessSample> SampleProcess(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray status = "\n" + file.readAll();
    ProcessSample sample{StatusValue(status, "VmRSS"), CountDescriptors(pid), int(StatusValue(status, "Threads"))};
    if (sample.residentKb < 0 || sample.descriptors < 0 || sample.threads < 0)
        return std::nullopt; // a zombie between its end and its reaping
    return sample;
}

ProgramUnderTest::ProgramUnderTest(QString executable, QString root, QString workFolder)
    : executable_(std::move(executable)),
      root_(std::move(root)),
      work_(std::move(workFolder))
{
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (process_ && process_->state() != QProcess::NotRunning)
        Kill();
    // The phones' web server it started; a killed program could not stop it.
    const QString stop = root_ + QStringLiteral("/webserver/apache_stop.sh");
    if (QFile::exists(stop))
        QProcess::execute(QStringLiteral("sh"), {stop});
}

void ProgramUnderTest::Start()
{
    const QString runtime = work_ + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Owner-only access, because Qt warns about a runtime directory with wider permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Each start writes a new log: the first start writes program-1.log, a restart program-2.log.
    process_->setStandardOutputFile(QStringLiteral("%1/program-%2.log").arg(work_).arg(++starts_));
    process_->setChildProcessModifier([] {
        // PR_SET_PDEATHSIG sends SIGKILL to the child when the thread that started it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The driver's own connections (the phones' database sockets) are not
        // the program's: counted as its descriptors they would hide its own.
        for (int fd = 3; fd < 4096; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    });
    process_->start(executable_, {QStringLiteral("--no-window"), QStringLiteral("--root"), root_});
    if (!process_->waitForStarted())
        throw std::runtime_error("cannot start " + executable_.toStdString());
}

qint64 ProgramUnderTest::Pid() const
{
    // 0 when the program was never started or is no longer running; SampleProcess refuses a pid of
    // 0.
    return process_ && process_->state() == QProcess::Running ? process_->processId() : 0;
}

QString ProgramUnderTest::LogPath() const
{
    return QStringLiteral("%1/program-%2.log").arg(work_).arg(starts_);
}

void ProgramUnderTest::Kill()
{
    process_->kill();
    process_->waitForFinished(-1);
}

int ProgramUnderTest::Terminate()
{
    process_->terminate();
    // The program gets up to 30 s for a clean exit. After that it is killed, and -1 is returned as
    // for a crash.
    if (!process_->waitForFinished(30000)) {
        Kill();
        return -1;
    }
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

} // namespace vantro::soak
