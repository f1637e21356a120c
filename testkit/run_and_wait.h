#pragma once
// Running a helper program to its end, and waiting for an outcome that comes
// in its own time (a job printed, a row taken, a file written).
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtDebug>

#include <functional>

namespace vantro::test {

// Its exit code, -1 when it crashed or did not end within a minute; its
// standard output in *output. A failure is logged with its error output.
inline int Run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    if (!ended)
        process.kill();
    const int code = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (code != 0)
        qWarning().noquote() << program << arguments.join(QLatin1Char(' '))
                             << "failed:" << process.readAllStandardError();
    if (output)
        *output = process.readAllStandardOutput();
    return code;
}

// Polls until the condition holds; false when it still does not after
// timeoutMs. The bound only keeps a fault from hanging the test: what is
// waited for comes within moments, however loaded the machine.
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace vantro::test
