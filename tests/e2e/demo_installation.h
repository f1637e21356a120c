#pragma once
// What the end-to-end tests share: a demo installation on the test process's
// own Firebird server and CUPS scheduler.
#include "testkit/cups_queue.h"
#include "testkit/free_port.h"
#include "testkit/run_and_wait.h"
#include "testkit/test_databases.h"

#include <QCoreApplication>

namespace vantro::test {

// A fresh demo installation in `root`: its databases on TestDatabases::Server()
// (named in SetupRede.Ini), its queues QUEUES + CAIXA and QUEUES + COZINHA on
// the process's CUPS scheduler, whose CUPS_SERVER the program then inherits.
inline bool MakeDemoInstallation(const QString &root, const QString &queues)
{
    PrivateCups::ForThisProcess();
    UseFreeMonitorPort(root);
    return Run(QStringLiteral("bash"),
               {QStringLiteral(VANTRO_MAKE_DEMO_ROOT), QStringLiteral("--root"), root, QStringLiteral("--tools"),
                QStringLiteral(VANTRO_DEMO_TOOLS), QStringLiteral("--server"), TestDatabases::Server().Address(),
                QStringLiteral("--queues"), queues, QStringLiteral("--web-port"),
                QString::number(20000 + QCoreApplication::applicationPid() % 10000)})
           == 0;
}

} // namespace vantro::test
