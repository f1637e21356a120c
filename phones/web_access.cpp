#include "phones/web_access.h"

#include "address/server_address.h"
#include "config/config_files.h"
#include "phones/server_config.h"

#include <QFileInfo>

namespace vantro {
namespace {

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

QString WebAccess::StartScriptPath() const
{
    return root_.WebServer(kStartScript);
}

QString WebAccess::StopScriptPath() const
{
    return root_.WebServer(kStopScript);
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
    view_.SetAddressLabel(ServerAddressLabel(port));
    const QString url = ServerUrl(port);
    view_.SetConnectionCode(url, EncodeQr(url));
}

void WebAccess::GoOnline()
{
    // The field keeps what was typed; only the files get the effective port.
    const QString port = EffectivePort(view_.PortText());
    try {
        WriteWebPort(root_, port);
        WriteServerPort(root_, port, prompts_);
    } catch (const FileError &error) {
        prompts_.Error(error.Text());
        return;
    }
    ShowServerAddress(port);
    view_.SetButtonLook(WebButtonLook::Online());
    if (LaunchIfPresent(StartScriptPath()))
        online_ = true;
}

void WebAccess::GoOffline()
{
    view_.SetButtonLook(WebButtonLook::Offline());
    if (LaunchIfPresent(StopScriptPath()))
        online_ = false;
}

bool WebAccess::LaunchIfPresent(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    shell_.Launch(path);
    return true;
}

} // namespace vantro
