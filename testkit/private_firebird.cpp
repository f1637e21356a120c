#include "testkit/private_firebird.h"

#include "testkit/free_port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace vantro::test {

namespace {

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error("private Firebird server: " + what.toStdString());
}

// The installed server's own folder (messages, plugins, character sets) as
// its server sees it, in the system rooted at system ("" for this one).
// Debian 12 ships Firebird 3.0, Debian 13 Firebird 4.0; each has its engine.
QString InstalledRoot(const QString &system)
{
    const std::pair<QString, QString> versions[] = {{QStringLiteral("3.0"), QStringLiteral("libEngine12.so")},
                                                    {QStringLiteral("4.0"), QStringLiteral("libEngine13.so")}};
    for (const QString &candidate :
         QDir(system + QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs)) {
        for (const auto &[version, engine] : versions) {
            const QString root = QStringLiteral("/usr/lib/%1/firebird/%2").arg(candidate, version);
            if (QFile::exists(system + root + QStringLiteral("/plugins/") + engine))
                return root;
        }
    }
    Fail(QStringLiteral("no Firebird 3.0 or 4.0 server installed in %1/").arg(system));
}

// Debian 13 starts its Firebird programs through a wrapper that points
// FIREBIRD at the installed server's folder; the private server needs its own.
QString Program(const QString &system, const QString &name, const QString &wrapped)
{
    const QString direct =
        QStringLiteral("/usr/lib/firebird/%1/bin/%2").arg(QFileInfo(InstalledRoot(system)).fileName(), name);
    return QFile::exists(system + direct) ? direct : wrapped;
}

// A file of the system rooted at system: an absolute symbolic link leads to
// that system's own file (a configuration file in its /etc).
QString SystemFile(const QString &system, const QString &path)
{
    std::filesystem::path file = QFile::encodeName(system + path).toStdString();
    for (int hops = 0; hops < 8 && std::filesystem::is_symlink(file); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(file);
        file = target.is_absolute() ? std::filesystem::path(QFile::encodeName(system).toStdString()) += target
                                    : file.parent_path() / target;
    }
    return QFile::decodeName(QByteArray::fromStdString(file.string()));
}

// A program of another system runs inside it, through chroot.
QStringList CommandLine(const QString &system, const QString &program)
{
    if (system.isEmpty())
        return {program};
    return {QStringLiteral("/usr/sbin/chroot"), system, program};
}

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

void Link(const QString &target, const QString &link)
{
    if (!QFile::link(target, link))
        Fail(QStringLiteral("cannot link %1").arg(link));
}

void Write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

PrivateFirebird::PrivateFirebird(const QString &mode, const QString &system) : system_(system)
{
    if (!folder_.isValid())
        Fail(QStringLiteral("no temporary folder"));
    port_ = FreeLoopbackPort();
    WriteConfiguration();
    SetMode(mode);
    CreateSecurityDatabase();
    Start();
}

PrivateFirebird::~PrivateFirebird()
{
    if (pid_ > 0) {
        Thaw();
        Stop();
    }
}

QString PrivateFirebird::Address() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}
QString PrivateFirebird::DatabaseFolder() const
{
    return folder_.filePath(QStringLiteral("databases"));
}
QString PrivateFirebird::ConfigFolder() const
{
    return folder_.path();
}
QString PrivateFirebird::LockFolder() const
{
    return folder_.filePath(QStringLiteral("lock"));
}

QString PrivateFirebird::OtherSystem()
{
    return qEnvironmentVariable("VANTRO_OTHER_FIREBIRD");
}

void PrivateFirebird::WriteConfiguration()
{
    const QString installed = system_ + InstalledRoot(system_);
    QDir dir(folder_.path());
    for (const QString &sub :
         {QStringLiteral("lock"), QStringLiteral("intl"), QStringLiteral("databases"), QStringLiteral("plugins")})
        dir.mkpath(sub);
    // Firebird 4 refuses a plugin loaded through a symbolic link (its module
    // name must match the path asked for): the plugins are hard links, or
    // copies where the temporary folder is on another file system.
    const QDir plugins(installed + QStringLiteral("/plugins"));
    for (const QString &name : plugins.entryList(QDir::Files)) {
        const QString copy = folder_.filePath(QStringLiteral("plugins/") + name);
        if (link(QFile::encodeName(plugins.filePath(name)).constData(), QFile::encodeName(copy).constData()) != 0
            && !QFile::copy(plugins.filePath(name), copy))
            Fail(QStringLiteral("cannot copy %1").arg(plugins.filePath(name)));
    }
    Link(InstalledRoot(system_) + QStringLiteral("/firebird.msg"), folder_.filePath(QStringLiteral("firebird.msg")));
    // A linked character-set module does not load: the server looks for it
    // beside the folder the link resolves to.
    if (!QFile::copy(installed + QStringLiteral("/intl/libfbintl.so"),
                     folder_.filePath(QStringLiteral("intl/libfbintl.so"))))
        Fail(QStringLiteral("cannot copy the character set module"));
    QFile fbintl(SystemFile(system_, InstalledRoot(system_) + QStringLiteral("/intl/fbintl.conf")));
    if (!fbintl.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(fbintl.fileName()));
    Write(folder_.filePath(QStringLiteral("intl/fbintl.conf")), fbintl.readAll());
    Write(folder_.filePath(QStringLiteral("databases.conf")), {});
    Write(folder_.filePath(QStringLiteral("plugins.conf")), {});
}

void PrivateFirebird::SetMode(const QString &mode)
{
    Write(folder_.filePath(QStringLiteral("firebird.conf")),
          QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                         "ServerMode = %3\nUdfAccess = None\n")
              .arg(port_)
              .arg(folder_.filePath(QStringLiteral("security3.fdb")), mode)
              .toUtf8());
}

// Made afresh with embedded access, so the test neither needs nor learns the
// machine's SYSDBA password. Firebird 4 puts a SYSDBA of its own into a new
// security database; its password is replaced.
void PrivateFirebird::CreateSecurityDatabase()
{
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), ConfigFolder());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), LockFolder());
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command =
        CommandLine(system_, Program(system_, QStringLiteral("isql-fb"), QStringLiteral("isql-fb")))
        << QStringLiteral("-q");
    isql.start(command.front(), command.mid(1));
    const QString security = folder_.filePath(QStringLiteral("security3.fdb"));
    isql.write(QStringLiteral("create database '%1' user SYSDBA;\n"
                              "create or alter user SYSDBA password 'qelvorint' using plugin Srp;\ncommit;\nexit;\n")
                   .arg(security)
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0 || !QFile::exists(security))
        Fail(QStringLiteral("cannot create the security database: %1").arg(QString::fromLocal8Bit(isql.readAll())));
}

void PrivateFirebird::Start()
{
    if (pid_ > 0)
        return;
    const QByteArray firebird = "FIREBIRD=" + QFile::encodeName(ConfigFolder());
    const QByteArray lock = "FIREBIRD_LOCK=" + QFile::encodeName(LockFolder());
    std::vector<char *> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (strncmp(*entry, "FIREBIRD=", 9) != 0 && strncmp(*entry, "FIREBIRD_LOCK=", 14) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(const_cast<char *>(firebird.constData()));
    environment.push_back(const_cast<char *>(lock.constData()));
    environment.push_back(nullptr);

    const QByteArray log = QFile::encodeName(folder_.filePath(QStringLiteral("server.log")));
    std::vector<QByteArray> command;
    for (const QString &word :
         CommandLine(system_, Program(system_, QStringLiteral("firebird"), QStringLiteral("/usr/sbin/firebird"))))
        command.push_back(QFile::encodeName(word));
    std::vector<char *> argv;
    for (QByteArray &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray &program = command.front();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec. The server dies with the
        // test process, even one killed by a time-out.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int fd = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0)
            _exit(127);
        execve(program.constData(), argv.data(), environment.data());
        _exit(127);
    }
    if (pid_ < 0) {
        pid_ = 0;
        Fail(QStringLiteral("cannot start %1").arg(QString::fromLocal8Bit(program)));
    }
    for (int waited = 0; !Accepts(port_); waited += 20) {
        if (waited > 20000 || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            Fail(QStringLiteral("server did not start; see %1").arg(QString::fromUtf8(log)));
        }
        QThread::msleep(20);
    }
}

// A server that has not ended 10 s after SIGTERM (it may wait on a client
// that is itself waiting for the server) is killed: its files are throwaway.
void PrivateFirebird::Stop()
{
    Signal(SIGTERM);
    for (int waited = 0; pid_ > 0 && waited < 10000; waited += 20) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = 0;
        else
            QThread::msleep(20);
    }
    Kill();
}

void PrivateFirebird::Kill()
{
    Signal(SIGKILL);
    WaitForEnd();
}

void PrivateFirebird::Freeze()
{
    Signal(SIGSTOP);
}
void PrivateFirebird::Thaw()
{
    Signal(SIGCONT);
}

void PrivateFirebird::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

void PrivateFirebird::WaitForEnd()
{
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

} // namespace vantro::test
