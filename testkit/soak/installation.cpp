/*
 * Runs the demo-installation script under bash, then changes its printer settings and monitor
 * port; ConnectLikeTheProgram points both databases at the login and server address read from an
 * installation's files.
 */
#include "testkit/soak/installation.h"

#include "config/config_files.h"
#include "db/connections.h"
#include "testkit/free_port.h"
#include "testkit/private_cups.h"
#include "testkit/private_firebird.h"
#include "testkit/run_and_wait.h"

namespace vantro::soak {

void MakeInstallation(const QString &root, const test::PrivateFirebird &server, PanelSettings printing,
                      const QString &queuePrefix)
{
    // A nonzero exit code from the script becomes an exception, so nothing after it runs on a
    // half-made installation.
    if (test::Run(QStringLiteral("bash"),
                  {QStringLiteral(VANTRO_MAKE_DEMO_ROOT), QStringLiteral("--root"), root, QStringLiteral("--tools"),
                   QStringLiteral(VANTRO_DEMO_TOOLS), QStringLiteral("--server"), server.Address(),
                   QStringLiteral("--queues"), test::QueueName(queuePrefix) + QLatin1Char('_'),
                   QStringLiteral("--web-port"), QString::number(test::FreeLoopbackPort())})
        != 0)
        throw std::runtime_error("the demo installation could not be made");
    // These two values replace whatever the caller put in `printing`, before the settings are
    // saved.
    printing.feedLines = QStringLiteral("3");
    printing.fontSize = QStringLiteral("8");
    SavePrinterSettings(InstallRoot(root), printing);
    test::UseFreeMonitorPort(root);
}

void ConnectLikeTheProgram(Datasets &db, const InstallRoot &root)
{
    SetDatabaseLogin(db, LoadDatabaseLogin(root));
    SetDatabaseStrings(db, root, ServerAddress(root));
}

} // namespace vantro::soak
