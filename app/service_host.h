#pragma once
// The relay without a window (vantro-interface --no-window): the same
// start-up steps, poll cycle, bill phase and print queue as the main window,
// with the settings of the installation's files. What the window would show
// goes to the log on standard error; nothing waits for a person.
#include "bill/bill_phase.h"
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "db/datasets.h"
#include "print/print_buffer.h"
#include "print/print_system.h"
#include "relay/cycle_context.h"
#include "relay/poll_cycle.h"
#include "app/relay_wakeup.h"
#include "web/web_access.h"

#include <QObject>
#include <QTimer>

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

class ServiceHost final : public QObject, private WebAccessView, private PollTimer, private RelayStatusView {
public:
    ServiceHost(InstallRoot root, PrintSystem &printers, Shell &shell, const Clock &clock);

    // Connects, upgrades the schema, reads the settings and starts the web
    // server; polling begins 2 s later. False, with the reason logged, when
    // the start-up failed: a service manager may then try again.
    bool StartUp();
    // What closing the window does: stops the web server.
    void Shutdown();

private:
    void RunCycle();
    void RunCycleSoon();
    // WebAccessView: the port comes from the web port file; the address and
    // the web server's state are logged.
    QString PortText() const override { return port_; }
    void SetPortText(const QString &port) override { port_ = port; }
    void SetAddressLabel(const QString &text) override;
    void SetConnectionCode(const QString &url, const QrMatrix &code) override;
    void SetButtonLook(const WebButtonLook &look) override;
    // PollTimer
    void Stop() override { pollTimer_.stop(); }
    void Start() override { pollTimer_.start(); }
    // RelayStatusView: the poll cycle logs every change itself.
    void ShowRelayStatus(const RelayStatus &) override {}
    void AlertOutage(const RelayStatus &status) override;

    InstallRoot root_;
    PrintSystem &printers_;
    LogPrompts prompts_;
    LogViewer viewer_;
    const Clock &clock_;
    Datasets datasets_;
    PanelSettings settings_;
    PrintBuffer buffer_;
    RelayState relay_;
    CycleContext context_;
    PollCycle pollCycle_;
    WebAccess web_;
    BillOptions billOptions_;
    QString port_;
    QTimer pollTimer_;
    RelayWakeup wakeup_;
};

} // namespace vantro
