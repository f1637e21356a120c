#pragma once
// The relay without a window (vantro-interface --no-window): the same
// start-up steps, poll cycle, bill phase and print queue as the main window,
// with the settings of the installation's files. What the window would show
// goes to the log on standard error; nothing waits for a person.
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "config/settings_watch.h"
#include "db/datasets.h"
#include "display/server/kitchen_display_host.h"
#include "phones/web_access.h"
#include "print/print_system.h"
#include "relay/bill_phase.h"
#include "relay/relay_thread.h"

#include <QObject>

#include <memory>

namespace vantro {

// Log lines in place of message boxes.
class LogPrompts final : public Prompts {
public:
    void Message(const QString &text) override;
    void Information(const QString &text, const QString &caption) override;
    void Error(const QString &text) override;
};

// "Visualizar" without a screen: the report goes to the log, as shown.
class LogViewer final : public ReportViewer {
public:
    void Show(const PrintBuffer &buffer) override;
};

// The phones' web server controls without a window: the port comes from the
// web port file; the address and the web server's state are logged.
class LogWebView final : public WebAccessView {
public:
    QString PortText() const override { return port_; }
    void SetPortText(const QString &port) override { port_ = port; }
    void SetAddressLabel(const QString &) override {} // the code's line says it
    void SetConnectionCode(const QString &url, const QrMatrix &code) override;
    void SetButtonLook(const WebButtonLook &look) override;

private:
    QString port_;
};

class ServiceHost final : public QObject {
public:
    ServiceHost(InstallRoot root, PrintSystem &printers, Shell &shell, const Clock &clock);

    // Connects, upgrades the schema, reads the settings and starts the web
    // server and the relay's thread; polling begins 2 s later. False, with
    // the reason logged, when it could not connect: a service manager may
    // then try again. A later step that fails is logged and skipped.
    bool StartUp();
    // What closing the window does: stops the web server; then the relay.
    void Shutdown();

private:
    void AlertOutage(const RelayStatus &status);
    // A saved change of the print settings reaches the relay's next cycle;
    // the other files are read at start only, and the log says so.
    void WatchSettings();
    void SettingsChanged(const QStringList &names);
    void ReloadPrintSettings();

    InstallRoot root_;
    PrintSystem &printers_;
    LogPrompts prompts_;
    LogViewer viewer_;
    LogWebView webView_;
    const Clock &clock_;
    Datasets datasets_;
    PanelSettings settings_;
    WebAccess web_;
    BillOptions billOptions_;
    std::unique_ptr<RelayThread> relay_;
    std::unique_ptr<KitchenDisplayHost> display_;
    std::unique_ptr<SettingsWatch> settingsWatch_;
};

} // namespace vantro
