// Two real processes of the program: the second start is refused with the
// information box and exits 0 without touching anything; after the first
// one dies a new start may run.
#include "app/single_instance.h"
#include "testkit/free_port.h"
#include "testkit/test_databases.h"
#include "x_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vantro;
using namespace vantro::test;

namespace {

// How long a copy of the program may take to start, or to end after its box
// is answered, in a sanitizer build on a busy two-core machine.
constexpr int kStartMs = 30000;

// True while another process holds the lock; never keeps it.
bool LockHeldElsewhere(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void lockPathFollowsRuntimeFolder()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(InstanceLockPath(QStringLiteral("InterfaceVantroTablet22")),
                 runtime.filePath(QStringLiteral("InterfaceVantroTablet22.lock")));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(InstanceLockPath(QStringLiteral("InterfaceVantroTablet22")),
                 QStringLiteral("/tmp/InterfaceVantroTablet22-%1.lock").arg(getuid()));
    }

    void secondStartIsRefused()
    {
        XDisplay display;
        QVERIFY2(display.IsRunning(), "Xvfb did not start");
        QTemporaryDir runtime, firstRoot, secondRoot;
        // The refused copy must not launch the web server's start script.
        QVERIFY(QDir(secondRoot.path()).mkpath(QStringLiteral("webserver")));
        const QString marker = secondRoot.filePath(QStringLiteral("started"));
        QFile script(secondRoot.filePath(QStringLiteral("webserver/iniciaphp.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("touch '" + QFile::encodeName(marker) + "'\n");
        script.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const QString lock = runtime.filePath(QStringLiteral("InterfaceVantroTablet22.lock"));

        // The first copy finds no databases on the test's own server and waits
        // on its error box, holding the lock.
        QVERIFY(QDir(firstRoot.path()).mkpath(QStringLiteral("bares")));
        QFile setup(firstRoot.filePath(QStringLiteral("bares/SetupRede.Ini")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write(TestDatabases::Server().Address().toLatin1() + "\r\n");
        setup.close();
        UseFreeMonitorPort(firstRoot.path());
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(VANTRO_INTERFACE), {QStringLiteral("--root"), firstRoot.path()});
        QTRY_VERIFY_WITH_TIMEOUT(LockHeldElsewhere(lock), kStartMs);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VANTRO_INTERFACE), {QStringLiteral("--root"), secondRoot.path()});
        unsigned long box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = display.FindWindow(QStringLiteral("Informação do Sistema"))) != 0, kStartMs);
        // A key pressed while the box is still being mapped is lost: press
        // again for as long as the box is there.
        QVERIFY(display.PressReturn(box));
        for (int press = 0; press < kStartMs / 1000 && !second.waitForFinished(1000); ++press) {
            if (display.FindWindow(QStringLiteral("Informação do Sistema")) == box)
                QVERIFY(display.PressReturn(box));
        }
        QCOMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(QDir(secondRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"webserver"}));

        // A copy that dies leaves the lock behind it free.
        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(!LockHeldElsewhere(lock));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
