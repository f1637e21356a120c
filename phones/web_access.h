#pragma once
// The web server button, the web port field, the server address and its QR
// code. The controller holds the web server flag: on-line when the last script
// it launched was the start script, off-line otherwise. It never checks
// whether a script ran or whether the server answers.
#include "address/qr_matrix.h"
#include "config/install_root.h"
#include "config/platform.h"

#include <QString>
#include <optional>

namespace vantro {

struct RgbColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The web server button is always bold Arial of 10 points; only its caption
// and font colour follow the state.
struct WebButtonLook {
    static constexpr const char *kFontFamily = "Arial";
    static constexpr int kFontPointSize = 10;

    QString caption;
    std::optional<RgbColour> colour; // empty: the system's window-text colour

    static WebButtonLook Offline() { return {QStringLiteral("Server Web Off-Line"), RgbColour{128, 0, 0}}; }
    static WebButtonLook Online() { return {QStringLiteral("Server Web On-Line"), std::nullopt}; }
};

// The controls the controller drives, implemented by the main window.
class WebAccessView {
public:
    virtual ~WebAccessView() = default;
    virtual QString PortText() const = 0;                  // webPortField
    virtual void SetPortText(const QString &port) = 0;     // webPortField
    virtual void SetAddressLabel(const QString &text) = 0; // addressLabel
    // connectionCode: draw the matrix, replacing the code shown before.
    virtual void SetConnectionCode(const QString &url, const QrMatrix &code) = 0;
    virtual void SetButtonLook(const WebButtonLook &look) = 0; // webButton
};

// ROOT/webserver/iniciaphp.sh and apache_stop.sh: they start and stop the
// phones' web server, which this program does not contain.
QString PhonesStartScript(const InstallRoot &root);
QString PhonesStopScript(const InstallRoot &root);

class WebAccess {
public:
    WebAccess(InstallRoot root, WebAccessView &view, Shell &shell, Prompts &prompts);

    // Creation handler: flag on-line, button off-line.
    void Create();
    // Show handler: port from the web port file into the field, address and
    // code, start script launched when present, flag off-line. Errors reading the
    // web port file go to the caller.
    void StartUp();
    // webButton: the on-line step when the flag is off-line, else the off-line
    // step. Errors of the on-line step are shown and end it, the flag staying off-line.
    void PressButton();
    // Close handler: stop script launched when present, then flag off-line.
    void Stop();

    // Label, URL and QR code for an effective port; without a start script
    // a warning in the label and the log, and no code.
    void ShowServerAddress(const QString &port);

    bool Online() const { return online_; }
    QString StartScriptPath() const;
    QString StopScriptPath() const;

private:
    void GoOnline();
    void GoOffline();
    // Launches the script when it exists.
    bool LaunchIfPresent(const QString &path);

    InstallRoot root_;
    WebAccessView &view_;
    Shell &shell_;
    Prompts &prompts_;
    bool online_ = true;
};

} // namespace vantro
