/*
 * Checks what kitchen screens and phones need to reach this machine: the pairing code file, the
 * kitchen monitor's port, the address given to them, and the phone server's scripts and config.
 * CheckWebAccess runs the four checks in that order into the shared findings. Each check reports
 * on its own and none of them stops the others.
 */
#include "check/findings.h"

#include "address/server_address.h"
#include "config/config_files.h"
#include "display/settings/monitor_pairing.h"
#include "display/settings/monitor_settings.h"
#include "phones/server_config.h"
#include "phones/web_access.h"

#include <QFileInfo>
#include <QTcpServer>

namespace vantro {

namespace {

// The code file is made at the first start when missing; one that exists
// must be the owner's alone and hold a code.
void CheckPairing(const InstallRoot &root, Findings &findings)
{
    const QString path = PairingCodePath(root);
    // When the ownership test fails, nothing more is said about the file here; a missing file is
    // reported only after the test passes.
    if (!OwnedByThisUser(path, findings))
        return;
    if (!QFileInfo::exists(path)) {
        findings.Ok(QStringLiteral("%1 será criado no primeiro início").arg(path));
        return;
    }
    try {
        // Loading the code is the test itself: a PairingFileError supplies the text of the fault.
        LoadPairingCode(root);
        findings.Ok(QStringLiteral("código de pareamento em %1, só para o dono").arg(path));
    } catch (const PairingFileError &error) {
        findings.Fault(QString::fromUtf8(error.what()));
    }
}

void CheckDisplayPort(const InstallRoot &root, Findings &findings)
{
    const MonitorSettings settings = ReadMonitorSettings(root);
    QTcpServer server;
    // The port is tested by listening on it on all interfaces. The server closes when it goes out
    // of scope, so the port is held only for the test.
    if (server.listen(QHostAddress::Any, quint16(settings.port))) {
        findings.Ok(QStringLiteral("porta %1 do monitor da cozinha livre").arg(settings.port));
        return;
    }
    // A busy port is only a warning, since the running program itself may be the one holding it.
    findings.Warn(QStringLiteral("porta %1 do monitor da cozinha em uso (%2) - se o programa já roda, é ele; senão "
                                 "escolha outra porta na linha 0 de %3")
                      .arg(QString::number(settings.port), server.errorString(), MonitorSettingsPath(root)));
}

// Where screens and phones reach this machine: an address of the
// restaurant's network, not the loopback one.
void CheckAddress(const InstallRoot &root, Findings &findings)
{
    const AddressChoice choice = ChooseLocalAddress(root);
    // The URL uses the monitor port and ends in /cozinha, the address kitchen screens open.
    const QString url = ServerUrl(root, QString::number(ReadMonitorSettings(root).port)) + QStringLiteral("/cozinha");
    if (choice.reachable)
        findings.Ok(QStringLiteral("telas da cozinha abrem %1 (%2)").arg(url, choice.reason));
    else
        findings.Warn(QStringLiteral("telas e celulares não alcançariam %1: %2; ou ponha o endereço desta máquina na "
                                     "linha %3 de %4")
                          .arg(url, choice.reason, QString::number(kAddressOverrideLine), MonitorSettingsPath(root)));
}

// The phones' web application and its scripts come with the back office,
// not with this program.
void CheckPhoneScripts(const InstallRoot &root, Findings &findings)
{
    bool complete = true;
    // Each script must be readable. A missing one marks the set incomplete and gets its own
    // warning, which names its start or stop role by comparing it with the start path.
    for (const QString &script : {PhonesStartScript(root), PhonesStopScript(root)}) {
        if (QFileInfo(script).isReadable())
            continue;
        complete = false;
        findings.Warn(
            QStringLiteral("sem %1 - os celulares ficam sem servidor web: ponha ali o script que %2 o "
                           "servidor web dos celulares")
                .arg(script, script == PhonesStartScript(root) ? QStringLiteral("inicia") : QStringLiteral("para")));
    }
    // A missing server config warns whatever the scripts' state; the OK line needs both scripts
    // and the config.
    if (!QFileInfo::exists(ServerConfigPath(root)))
        findings.Warn(
            QStringLiteral("sem %1 - o botão do servidor web não ajusta a porta dele").arg(ServerConfigPath(root)));
    else if (complete)
        findings.Ok(QStringLiteral("servidor web dos celulares: scripts em %1, celulares em %2")
                        .arg(QFileInfo(PhonesStartScript(root)).absolutePath(), ServerUrl(root, ReadWebPort(root))));
}

} // namespace

void CheckWebAccess(const InstallRoot &root, Findings &findings)
{
    CheckPairing(root, findings);
    CheckDisplayPort(root, findings);
    CheckAddress(root, findings);
    CheckPhoneScripts(root, findings);
}

} // namespace vantro
