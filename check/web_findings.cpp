#include "check/findings.h"

#include "display/settings/monitor_pairing.h"
#include "display/settings/monitor_settings.h"

#include <QFileInfo>
#include <QTcpServer>

namespace vantro {

namespace {

// The code file is made at the first start when missing; one that exists
// must be the owner's alone and hold a code.
void CheckPairing(const InstallRoot &root, Findings &findings)
{
    const QString path = PairingCodePath(root);
    if (!OwnedByThisUser(path, findings))
        return;
    if (!QFileInfo::exists(path)) {
        findings.Ok(QStringLiteral("%1 será criado no primeiro início").arg(path));
        return;
    }
    try {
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
    if (server.listen(QHostAddress::Any, quint16(settings.port))) {
        findings.Ok(QStringLiteral("porta %1 do monitor da cozinha livre").arg(settings.port));
        return;
    }
    findings.Warn(QStringLiteral("porta %1 do monitor da cozinha em uso (%2) - se o programa já roda, é ele; senão "
                                 "escolha outra porta na linha 0 de %3")
                      .arg(QString::number(settings.port), server.errorString(), MonitorSettingsPath(root)));
}

} // namespace

void CheckWebAccess(const InstallRoot &root, Findings &findings)
{
    CheckPairing(root, findings);
    CheckDisplayPort(root, findings);
}

} // namespace vantro
