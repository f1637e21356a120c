/*
 * Runs a cupsd of the tests' own from a temporary folder. The constructor makes the folder and its
 * subfolders; Start writes cupsd.conf and cups-files.conf, launches the scheduler and polls lpstat
 * until it reports running. Client runs CUPS tools aimed at the folder's socket through
 * CUPS_SERVER. ForThisProcess keeps one started instance and exports CUPS_SERVER; PrivateQueue
 * adds a queue named with the process id on it and removes it again.
 */
#include "testkit/private_cups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace vantro::test {

namespace {

void WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Keeps only the last 2000 bytes of a log, or nothing when the file cannot be opened, so the
// exception text stays short.
QString Tail(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
}

} // namespace

PrivateCups::PrivateCups()
{
    if (!folder_.isValid())
        throw std::runtime_error("cannot create a folder for the private CUPS scheduler");
    // The scheduler reaches into it as lp when run by root.
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    for (const char *sub : {"spool", "cache", "state", "log", "ppd"})
        QDir(folder_.path()).mkdir(QString::fromLatin1(sub));
}

PrivateCups::~PrivateCups()
{
    Stop();
}

QString PrivateCups::Socket() const
{
    return Path(QStringLiteral("cups.sock"));
}

void PrivateCups::WriteConfiguration() const
{
    // Every access through the socket is allowed: it lives in a fresh folder
    // that others may pass through but not list.
    WriteText(Path(QStringLiteral("cupsd.conf")), QStringLiteral(R"(Listen %1
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)")
                                                      .arg(Socket()));
    // The effective user's primary group becomes SystemGroup; without a passwd or group entry the
    // configuration cannot be written.
    const passwd *user = getpwuid(geteuid());
    const group *primary = user ? getgrgid(user->pw_gid) : nullptr;
    if (!user || !primary)
        throw std::runtime_error("cannot name the user running the tests");
    // Every file the scheduler would otherwise write system-wide (printcap,
    // certificates, pid file, logs) goes into the folder as well.
    QString files = QStringLiteral(R"(ServerRoot %1
RequestRoot %1/spool
TempDir %1/spool
CacheDir %1/cache
StateDir %1/state
ServerKeychain %1/state
Printcap %1/printcap
ErrorLog %1/log/error_log
AccessLog %1/log/access_log
PageLog %1/log/page_log
FileDevice Yes
SystemGroup %2
)")
                        .arg(folder_.path(), QString::fromLocal8Bit(primary->gr_name));
    // User and Group lines are written only when not running as root, naming the user running the
    // tests; as root they are left out.
    if (geteuid() != 0)
        files += QStringLiteral("User %1\nGroup %2\n")
                     .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(primary->gr_name));
    WriteText(Path(QStringLiteral("cups-files.conf")), files);
}

void PrivateCups::Start()
{
    // A second Start while the scheduler runs does nothing; the configuration is rewritten only
    // for a fresh start.
    if (scheduler_.state() != QProcess::NotRunning)
        return;
    WriteConfiguration();
    scheduler_.setProcessChannelMode(QProcess::MergedChannels);
    scheduler_.setStandardOutputFile(Path(QStringLiteral("log/cupsd.out")));
    // Dies with the test process, even one killed by a time-out.
    scheduler_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground so this QProcess owns it; -c and -s name the two files just
    // written.
    scheduler_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), Path(QStringLiteral("cupsd.conf")),
                      QStringLiteral("-s"), Path(QStringLiteral("cups-files.conf"))});
    // Polls every 50 ms for up to 20 s; a scheduler that exits early or never answers is stopped,
    // and both logs' tails go into the exception.
    const QDeadlineTimer deadline(20000);
    QByteArray answer;
    while (!(Client(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer) == 0
             && answer.contains("scheduler is running"))) {
        if (deadline.hasExpired() || scheduler_.state() == QProcess::NotRunning) {
            Stop();
            throw std::runtime_error(("the private CUPS scheduler did not start:\n"
                                      + Tail(Path(QStringLiteral("log/cupsd.out")))
                                      + Tail(Path(QStringLiteral("log/error_log"))))
                                         .toStdString());
        }
        QThread::msleep(50);
    }
}

void PrivateCups::Stop()
{
    if (scheduler_.state() == QProcess::NotRunning)
        return;
    scheduler_.terminate();
    // terminate sends SIGTERM; after 5 s without an end, kill sends SIGKILL and the wait repeats
    // with QProcess's default bound.
    if (!scheduler_.waitForFinished(5000)) {
        scheduler_.kill();
        scheduler_.waitForFinished();
    }
}

int PrivateCups::Client(const QString &program, const QStringList &arguments, QByteArray *output) const
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), Socket());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // answers are matched in English
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    if (!client.waitForFinished(30000))
        client.kill();
    if (output)
        *output = client.readAllStandardOutput() + client.readAllStandardError();
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

void PrivateCups::AddQueue(const QString &name, const QString &deviceUri, const QString &model) const
{
    QByteArray output;
    if (Client(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), deviceUri, QStringLiteral("-m"),
                model},
               &output)
        != 0)
        throw std::runtime_error("lpadmin could not add " + name.toStdString() + ": " + output.toStdString());
}

void PrivateCups::RemoveQueue(const QString &name) const
{
    Client(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

QString QueueName(const QString &prefix)
{
    // For example, prefix KITCHEN in process 4321 gives KITCHEN_4321.
    return QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
}

PrivateQueue::PrivateQueue(const QString &prefix, const QString &deviceUri, const QString &model)
    : name_(QueueName(prefix))
{
    // A refusal, including a scheduler that would not start, is logged and leaves created_ false,
    // so the destructor removes only queues that were made.
    try {
        PrivateCups::ForThisProcess().AddQueue(name_, deviceUri, model);
        created_ = true;
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
}

PrivateQueue::~PrivateQueue()
{
    if (created_)
        PrivateCups::ForThisProcess().RemoveQueue(name_);
}

PrivateCups &PrivateCups::ForThisProcess()
{
    // A function-local static is initialised once, on the first call; later calls return the same
    // scheduler.
    static PrivateCups *cups = [] {
        auto *started = new PrivateCups;
        started->Start();
        // Set in the process environment, CUPS_SERVER is inherited by every child started
        // afterwards.
        qputenv("CUPS_SERVER", QFile::encodeName(started->Socket()));
        // Runs when the QCoreApplication is destroyed; the destructor stops the scheduler, and the
        // temporary folder goes with the object.
        qAddPostRoutine([] { delete cups; });
        return started;
    }();
    return *cups;
}

} // namespace vantro::test
