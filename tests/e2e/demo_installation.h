#pragma once
// What the end-to-end tests share: a demo installation on the test process's
// own Firebird server and CUPS scheduler, helpers run to their end, waiting
// for an outcome, and printed PDFs read back as text.
#include "tests/support/private_cups.h"
#include "tests/support/test_databases.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>

namespace vantro::test {

constexpr int kRelayTimeoutMs = 20000;

// Runs a helper to its end; its standard output, or a failure naming it.
inline QString Run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = kRelayTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(250);
    }
    return true;
}

// Text of a printed PDF with runs of blanks made one, empty while there is none.
inline QString PrintedText(const QString &pdfPath)
{
    if (!QFile::exists(pdfPath))
        return {};
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("[ \\t]+\\n")), QStringLiteral("\n"))
        .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// A fresh demo installation in `root`: its databases on TestDatabases::Server()
// (named in SetupRede.Ini), its queues QUEUES + CAIXA and QUEUES + COZINHA on
// the process's CUPS scheduler, whose CUPS_SERVER the program then inherits.
inline bool MakeDemoInstallation(const QString &root, const QString &queues)
{
    PrivateCups::ForThisProcess();
    bool ok = false;
    Run(QStringLiteral("bash"),
        {QStringLiteral(VANTRO_MAKE_DEMO_ROOT), QStringLiteral("--root"), root, QStringLiteral("--tools"),
         QStringLiteral(VANTRO_DEMO_TOOLS), QStringLiteral("--server"), TestDatabases::Server().Address(),
         QStringLiteral("--queues"), queues, QStringLiteral("--web-port"),
         QString::number(20000 + QCoreApplication::applicationPid() % 10000)},
        &ok);
    return ok;
}

} // namespace vantro::test
