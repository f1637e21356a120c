/*
 * Drives the phones' web server controls. StartUp fills the port field and the address from the
 * web port file and launches the start script. Each PressButton alternates between two steps.
 * GoOnline writes the port into the web port file and httpd.conf, shows the address and launches
 * the start script. GoOffline launches the stop script. Create and StartUp set online_ outright;
 * the other steps change it only when the script file exists and was handed to the shell, so a
 * missing script leaves the flag as it was.
 */
#include "phones/web_access.h"

#include "address/server_address.h"
#include "config/config_files.h"
#include "phones/server_config.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace vantro {
namespace {

Q_LOGGING_CATEGORY(phonesLog, "vantro.phones")

#ifdef Q_OS_WIN
const QString kStartScript = QStringLiteral("iniciaphp.vbs");
const QString kStopScript = QStringLiteral("apache_stop.bat");
#else
const QString kStartScript = QStringLiteral("iniciaphp.sh");
const QString kStopScript = QStringLiteral("apache_stop.sh");
#endif

} // namespace

WebAccess::WebAccess(InstallRoot root, WebAccessView &view, Shell &shell, Prompts &prompts)
    : root_(std::move(root)),
      view_(view),
      shell_(shell),
      prompts_(prompts)
{
}

QString PhonesStartScript(const InstallRoot &root)
{
    return root.WebServer(kStartScript);
}

QString PhonesStopScript(const InstallRoot &root)
{
    return root.WebServer(kStopScript);
}

QString WebAccess::StartScriptPath() const
{
    return PhonesStartScript(root_);
}

QString WebAccess::StopScriptPath() const
{
    return PhonesStopScript(root_);
}

void WebAccess::Create()
{
    online_ = true;
    view_.SetButtonLook(WebButtonLook::Offline());
}

void WebAccess::StartUp()
{
    const QString port = ReadWebPort(root_);
    view_.SetPortText(port);
    ShowServerAddress(port);
    LaunchIfPresent(StartScriptPath());
    // Off-line although the start script was just launched: the first press
    // runs the on-line step and launches it again.
    online_ = false;
}

void WebAccess::PressButton()
{
    if (!online_)
        GoOnline();
    else
        GoOffline();
}

void WebAccess::Stop()
{
    if (LaunchIfPresent(StopScriptPath()))
        online_ = false;
}

void WebAccess::ShowServerAddress(const QString &port)
{
    const QString startScript = StartScriptPath();
    if (!QFileInfo::exists(startScript)) {
        // Nothing will listen there: an address would send the phones nowhere.
        qCWarning(phonesLog).noquote() << "sem" << startScript
                                       << "- o servidor web dos celulares não é iniciado e nenhum endereço é mostrado "
                                          "para eles; ponha ali o script que o inicia";
        view_.SetAddressLabel(QStringLiteral("Sem servidor web: falta %1").arg(QFileInfo(startScript).fileName()));
        // An empty URL and matrix replace any code drawn for an earlier port, so no stale code
        // stays on screen.
        view_.SetConnectionCode({}, {});
        return;
    }
    view_.SetAddressLabel(ServerAddressLabel(root_, port));
    const QString url = ServerUrl(root_, port);
    view_.SetConnectionCode(url, EncodeQr(url));
}

void WebAccess::GoOnline()
{
    // The field keeps what was typed; only the files get the effective port.
    const QString port = EffectivePort(view_.PortText());
    // The web port file is written first. If httpd.conf then fails, the port file is already
    // rewritten and httpd.conf is not. Either failure ends the step with the flag and button
    // unchanged. A missing httpd.conf does not throw: it is only reported, and the step goes on.
    try {
        WriteWebPort(root_, port);
        WriteServerPort(root_, port, prompts_);
    } catch (const FileError &error) {
        prompts_.Error(error.Text());
        return;
    }
    ShowServerAddress(port);
    // The button reads on-line even without a start script; the flag then stays off-line, so the
    // next press runs this step again.
    view_.SetButtonLook(WebButtonLook::Online());
    if (LaunchIfPresent(StartScriptPath()))
        online_ = true;
}

void WebAccess::GoOffline()
{
    // The look turns off-line before the launch. Without a stop script the button reads off-line
    // while the flag stays on-line, and the next press comes back here.
    view_.SetButtonLook(WebButtonLook::Offline());
    if (LaunchIfPresent(StopScriptPath()))
        online_ = false;
}

bool WebAccess::LaunchIfPresent(const QString &path)
{
    // True only means the path existed and went to the shell; the shell reports nothing back.
    if (!QFileInfo::exists(path))
        return false;
    shell_.Launch(path);
    return true;
}

} // namespace vantro
