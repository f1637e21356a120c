#pragma once
// The main window: owns the window's connections and datasets, the live
// settings, the web access and the relay's thread for the whole run. Creating it
// runs the creation half of the start-up; its first showing runs the rest.
#include "app/main_window_controls.h"
#include "app/report_viewer.h"
#include "app/web_access_controls.h"
#include "app/window_thread_viewer.h"
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "db/datasets.h"
#include "print/print_system.h"
#include "relay/bill_phase.h"
#include "relay/relay_thread.h"

#include <QSvgRenderer>
#include <QWidget>

#include <memory>

namespace vantro {

class SettingsPanel;

// What the window reaches the outside world through.
struct AppServices {
    InstallRoot root;
    PrintSystem &printers;
    Prompts &prompts;
    Shell &shell;
    const Clock &clock;
    RelayTiming timing = {};
};

class KitchenDisplayHost;
class KitchenDisplayPanel;
class PrintQueuePanel;
class RelayStatusPanel;
class StrandedOrdersPanel;

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppServices services);
    ~MainWindow() override;

    // Values the start-up leaves for later use.
    long long Scc4() const { return scc4_; }
    long long Scc5() const { return scc5_; }
    const BillOptions &Bill() const { return billOptions_; }
    const WebAccess &Web() const { return web_; }
    const PanelSettings &Settings() const { return settings_; }
    // The relay, once the start-up has run (tests wait for its reports).
    RelayThread *Relay() { return relay_.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StartUpAtCreation();
    void StartUpAtFirstShow();
    // The destination lists, then the print settings saved in ImpPalm.INI.
    void RestorePrintSettings();
    void RunCloseHandler();
    // On its own thread, with its own connections, after the start-up.
    void StartRelay();
    void StartKitchenDisplay();
    void ShowRelayReport(const RelayReport &report);
    void ConnectControls();

    AppServices services_;
    Datasets datasets_;
    PanelSettings settings_;
    QtReportViewer viewer_;
    WindowThreadViewer relayViewer_;
    BillOptions billOptions_;
    long long scc4_ = 0;
    long long scc5_ = 0;
    bool shown_ = false;

    QSvgRenderer background_;
    MainWindowControls controls_;
    WebAccessControls webControls_;
    WebAccess web_;
    SettingsPanel *panel_;
    PrintQueuePanel *printQueuePanel_;
    StrandedOrdersPanel *strandedPanel_;
    RelayStatusPanel *relayPanel_;
    KitchenDisplayPanel *displayPanel_;
    // Last: it ends, and stops calling the viewer, before the rest goes.
    std::unique_ptr<RelayThread> relay_;
    std::unique_ptr<KitchenDisplayHost> display_;
};

} // namespace vantro
