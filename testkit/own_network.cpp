/*
 * Re-runs one test function of this program inside new network, host-name and mount namespaces
 * made by unshare. An environment marker set only for that child lets InOwnNetwork tell the two
 * runs apart. CanMakeOwnNetwork tries the same namespace steps once without a test, and
 * RunInOwnNetwork builds the shell script, waits for it and reports whether it passed.
 */
#include "testkit/own_network.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QtDebug>

namespace vantro::test {

namespace {

const char kMarker[] = "VANTRO_OWN_NETWORK";

} // namespace

bool InOwnNetwork()
{
    return qEnvironmentVariableIsSet(kMarker);
}

// What RunInOwnNetwork does, tried: namespaces, the loopback interface up, a
// file mounted over /etc/hosts (a bare Debian root may have none).
bool CanMakeOwnNetwork()
{
    return QProcess::execute(QStringLiteral("unshare"),
                             {QStringLiteral("--net"), QStringLiteral("--uts"), QStringLiteral("--mount"),
                              QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                              QStringLiteral("-c"),
                              QStringLiteral("ip link set lo up && mount --bind /dev/null /etc/hosts")})
           == 0;
}

bool RunInOwnNetwork(const QString &setup, const QString &testFunction, const QByteArray &hosts)
{
    QTemporaryFile hostsFile;
    // With set -e the shell stops at the first failing setup step, so a broken setup fails the run
    // rather than testing in a half-made network.
    QString script = QStringLiteral("set -e; ip link set lo up; ");
    if (!hosts.isEmpty()) {
        if (!hostsFile.open() || hostsFile.write(hosts) != hosts.size() || !hostsFile.flush())
            return false;
        // The mount namespace is private: the machine's /etc/hosts is never touched.
        script += QStringLiteral("mount --bind '%1' /etc/hosts; ").arg(hostsFile.fileName());
    }
    // After the script, unshare passes the program path and the test function to sh as $0 and $1,
    // and exec replaces the shell by this program running that one function.
    script += setup + QStringLiteral("; exec \"$0\" \"$1\"");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMarker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--net"), QStringLiteral("--uts"), QStringLiteral("--mount"),
                 QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                 script, QCoreApplication::applicationFilePath(), testFunction});
    // Two minutes at most; a child still running then is killed and counted as failed, with
    // whatever output it gave.
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed)
        qWarning().noquote() << "in its own network:" << testFunction << "\n" << child.readAll();
    return passed;
}

} // namespace vantro::test
