#pragma once
// The main window: owns the connections and datasets, the live settings, the
// print buffer, the web access and the timers for the whole run. Creating it
// runs the creation half of the start-up; its first showing runs the rest.
#include "app/palms_controls.h"
#include "app/report_viewer.h"
#include "bill/bill_phase.h"
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "db/datasets.h"
#include "print/print_buffer.h"
#include "print/print_system.h"
#include "relay/cycle_context.h"
#include "relay/poll_cycle.h"
#include "web/web_access.h"

#include <QSvgRenderer>
#include <QWidget>

class QTimer;

namespace vantro {

class SettingsPanel;

// What the window reaches the outside world through.
struct AppServices {
    InstallRoot root;
    PrintSystem &printers;
    Prompts &prompts;
    Shell &shell;
    const Clock &clock;
};

class PrintQueuePanel;
class RelayStatusPanel;
class RelayWakeup;

class TFormPalms final : public QWidget, private WebAccessView, private PollTimer, private RelayStatusView {
    Q_OBJECT
public:
    explicit TFormPalms(AppServices services);
    ~TFormPalms() override;

    // Values the start-up leaves for later use.
    long long Scc4() const { return scc4_; }
    long long Scc5() const { return scc5_; }
    const BillOptions &Bill() const { return billOptions_; }
    const WebAccess &Web() const { return web_; }
    const PanelSettings &Settings() const { return settings_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer3Timer();
    void Timer2Timer();
    // A cycle as soon as the event loop is free, unless one is running.
    void RunCycleSoon();
    void ConnectControls();

    // WebAccessView
    QString PortText() const override;
    void SetPortText(const QString &port) override;
    void SetAddressLabel(const QString &text) override;
    void SetConnectionCode(const QString &url, const QrMatrix &code) override;
    void SetButtonLook(const WebButtonLook &look) override;
    // PollTimer (Timer2)
    void Stop() override;
    void Start() override;
    // RelayStatusView, shown by the strip under the picture
    void ShowRelayStatus(const RelayStatus &status) override;
    void AlertOutage(const RelayStatus &status) override;

    AppServices services_;
    Datasets datasets_;
    PanelSettings settings_;
    PrintBuffer buffer_;
    QtReportViewer viewer_;
    RelayState relay_;
    CycleContext context_;
    PollCycle pollCycle_;
    WebAccess web_;
    BillOptions billOptions_;
    long long scc4_ = 0;
    long long scc5_ = 0;
    bool shown_ = false;

    QSvgRenderer background_;
    PalmsControls controls_;
    SettingsPanel *panel_;
    PrintQueuePanel *printQueuePanel_;
    RelayStatusPanel *relayPanel_;
    RelayWakeup *wakeup_;
    QTimer *Timer2;
    QTimer *Timer3;
};

} // namespace vantro
