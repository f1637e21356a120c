#pragma once
// A Firebird server of the test's own, beside any server of the machine: its
// own folder (configuration, security database with SYSDBA / "qelvorint",
// lock folder), a free port on 127.0.0.1, run as the user running the test.
// Faults are injected here, never on the machine's server.
//
//   PrivateFirebird server;                    // started
//   conn.SetDatabase(server.Address() + ':' + server.DatabaseFolder() + "/x.fdb");
//   server.Kill(); server.Start();             // crash and restart
//   server.Freeze(); server.Thaw();            // SIGSTOP / SIGCONT
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace vantro::test {

class PrivateFirebird {
public:
    // mode: the ServerMode line of its firebird.conf ("SuperClassic", "Super").
    // system: the root folder of another Debian system whose Firebird server
    // runs instead of this one's, inside it (chroot); the temporary folder
    // must have the same path in both (OtherSystem()).
    explicit PrivateFirebird(const QString &mode = QStringLiteral("SuperClassic"), const QString &system = {});
    ~PrivateFirebird(); // stops the server and removes its folder
    PrivateFirebird(const PrivateFirebird &) = delete;
    PrivateFirebird &operator=(const PrivateFirebird &) = delete;

    void Start(); // returns once the port accepts connections; nothing when running
    void Stop();  // SIGTERM, waits for the end (SIGKILL after 10 s)
    void Kill();  // SIGKILL, waits for the end
    void Freeze();
    void Thaw();
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; } // the server's process, 0 when stopped
    // The ServerMode of the next Start, on the same port, users and files.
    void SetMode(const QString &mode);

    int Port() const { return port_; }
    QString Address() const;        // "127.0.0.1/PORT"
    QString DatabaseFolder() const; // a folder the server may write
    // Environment a process needs to open this server's databases embedded,
    // sharing its lock folder (FIREBIRD and FIREBIRD_LOCK).
    QString ConfigFolder() const;
    QString LockFolder() const;

    // The root folder of a system with another Firebird release, where this
    // machine's test runs have one (VANTRO_OTHER_FIREBIRD; empty otherwise).
    static QString OtherSystem();

private:
    void WriteConfiguration();
    void CreateSecurityDatabase();
    void Signal(int signal);
    void WaitForEnd();

    QString system_;
    QTemporaryDir folder_;
    int port_ = 0;
    pid_t pid_ = 0;
};

} // namespace vantro::test
