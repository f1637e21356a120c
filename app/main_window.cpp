/*
 * Builds the frameless main window: the background picture with its controls at top left, the
 * relay's status strip below it and the kitchen display panel on the right. Construction builds
 * the controls and panels, wires the buttons and runs the creation half of the start-up through
 * Guarded. The first show runs the other half, then starts the relay thread. The worker's signals
 * feed the status, print queue and stranded-order panels, and requests from those panels reach the
 * worker through Invoke. Closing the window stops the web access.
 */
#include "app/main_window.h"

#include "app/guarded.h"
#include "app/kitchen_display_panel.h"
#include "app/print_queue_panel.h"
#include "app/relay_status_panel.h"
#include "app/settings_panel.h"
#include "app/stranded_orders_panel.h"
#include "display/server/kitchen_display_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace vantro {

namespace {

// The form's own size. The window is this plus the two side areas: 695 + 440 = 1135 wide and 463 +
// 170 = 633 tall.
const QSize kPictureSize(695, 463);
const int kStatusHeight = 170;
// Beside the picture and the strip, so the window fits a 1366 x 768 screen
// with a taskbar.
const int kDisplayWidth = 440;

} // namespace

// Members are initialised in declaration order, and services_ is declared first, so the later
// members can read it after the move. The panels are created as children of this window;
// relayPanel_ receives the queue and stranded panels, which are declared, and so built, before it.
MainWindow::MainWindow(AppServices services)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      viewer_(services_.root, services_.printers, services_.prompts, this),
      relayViewer_(viewer_, *this),
      background_(QStringLiteral(":/app/background.svg")),
      controls_(BuildMainWindowControls(this)),
      webControls_(controls_),
      web_(services_.root, webControls_, services_.shell, services_.prompts),
      panel_(new SettingsPanel(controls_, settings_, datasets_, services_.root, services_.prompts, this)),
      printQueuePanel_(new PrintQueuePanel(this)),
      strandedPanel_(new StrandedOrdersPanel(this)),
      relayPanel_(new RelayStatusPanel(printQueuePanel_, strandedPanel_, this)),
      displayPanel_(new KitchenDisplayPanel(this))
{
    setObjectName(QStringLiteral("FormPalms"));
    setWindowTitle(QStringLiteral("Interface Vantro / Mobile"));
    // The picture keeps its size; the relay's status strip lies below it,
    // the kitchen display's panel to the right of both.
    setFixedSize(kPictureSize.width() + kDisplayWidth, kPictureSize.height() + kStatusHeight);
    // The strip starts at y = 463, under the picture, and is 695 wide. The display panel starts at
    // x = 695 and spans the full 633-pixel height.
    relayPanel_->setGeometry(0, kPictureSize.height(), kPictureSize.width(), kStatusHeight);
    displayPanel_->setGeometry(kPictureSize.width(), 0, kDisplayWidth, kPictureSize.height() + kStatusHeight);
    ConnectControls();

    Guarded(services_.prompts, [this] { StartUpAtCreation(); });

    // Centres the window in the primary screen's available area. With no primary screen, the
    // window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The destructor body runs before any member is destroyed. The remaining panels are children, so
// QWidget's destructor deletes them later.
MainWindow::~MainWindow()
{
    // Closing the window finishes the edit under way, after the settings and
    // the relay are gone: the panel must not hear of it.
    delete panel_;
}

// Close and minimise go straight to QWidget. Save and the web button run inside Guarded with the
// prompts service.
void MainWindow::ConnectControls()
{
    connect(controls_.closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(controls_.minimiseButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(controls_.saveButton, &QToolButton::clicked, this,
            [this] { Guarded(services_.prompts, [this] { panel_->Save(); }); });
    connect(controls_.webButton, &QPushButton::clicked, this,
            [this] { Guarded(services_.prompts, [this] { web_.PressButton(); }); });
}

// The whole window is filled with the palette's window colour first. Then the SVG is rendered only
// into the top-left 695 × 463 area; the strip and the display panel cover the rest.
void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    background_.render(&painter, QRectF(QPointF(), kPictureSize));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring from the task bar shows the window again; the start-up runs once.
    if (shown_)
        return;
    // Set before the start-up runs, so any later show returns at the check above.
    shown_ = true;
    Guarded(services_.prompts, [this] { StartUpAtFirstShow(); });
    // Only now, so no poll cycle starts while the start-up still waits on a message box.
    StartRelay();
}

// The event is accepted unconditionally, so the close handler cannot keep the window open.
void MainWindow::closeEvent(QCloseEvent *event)
{
    Guarded(services_.prompts, [this] { RunCloseHandler(); });
    event->accept();
}

void MainWindow::RunCloseHandler()
{
    // Only the web access is stopped here.
    web_.Stop();
}

// Every worker signal and panel request is connected before Start, so no report goes out with
// nothing listening. Panel requests reach the worker through Invoke. Strings and numbers are
// captured by value, so each lambda keeps its own copy once the signal's arguments are gone.
void MainWindow::StartRelay()
{
    RelaySetup setup{services_.root, services_.printers, relayViewer_, services_.clock, billOptions_, services_.timing};
    // The worker receives the setup together with the Logon and LogonP datasets.
    relay_ = std::make_unique<RelayThread>(std::make_unique<RelayWorker>(setup, datasets_.Logon, datasets_.LogonP));
    RelayWorker &worker = relay_->Worker();
    connect(&worker, &RelayWorker::Reported, this, &MainWindow::ShowRelayReport);
    connect(&worker, &RelayWorker::PrinterStatesChanged, printQueuePanel_, &PrintQueuePanel::ShowPrinterStates);
    connect(&worker, &RelayWorker::OutageBegan, relayPanel_, &RelayStatusPanel::AlertOutage);
    connect(&worker, &RelayWorker::ActionFailed, this,
            [this](const QString &title, const QString &message) { QMessageBox::critical(this, title, message); });
    connect(&worker, &RelayWorker::NothingToReprint, this, [this] {
        QMessageBox::information(this, QStringLiteral("Reimprimir"), QStringLiteral("Nenhum cupom impresso ainda."));
    });
    // Each settings change hands the panel's current routing to the relay again.
    connect(panel_, &SettingsPanel::Changed, this, [this] { relay_->HandRouting(panel_->CurrentRouting()); });
    // Written on the relay's thread (its watchdog bounds the wait once it
    // polls): a frozen server must not freeze the window.
    connect(panel_, &SettingsPanel::PhoneSettingChosen, this, [this](PhoneSetting setting, bool on) {
        relay_->Invoke([=](RelayWorker &relay) { relay.WritePhoneSetting(setting, on); });
    });
    connect(&worker, &RelayWorker::PhoneSettingWritten, panel_, &SettingsPanel::ShowPhoneSettingWritten);
    connect(relayPanel_, &RelayStatusPanel::RetryRequested, this,
            [this](int order) { relay_->Invoke([order](RelayWorker &relay) { relay.RetrySetAside(order); }); });
    connect(relayPanel_, &RelayStatusPanel::DiscardRequested, this,
            [this](int order) { relay_->Invoke([order](RelayWorker &relay) { relay.DiscardSetAside(order); }); });
    connect(printQueuePanel_, &PrintQueuePanel::SendNowRequested, this,
            [this] { relay_->Invoke([](RelayWorker &relay) { relay.SendQueueNow(); }); });
    connect(printQueuePanel_, &PrintQueuePanel::DiscardRequested, this,
            [this](const QString &destination, const QString &port) {
                relay_->Invoke([=](RelayWorker &relay) { relay.DiscardQueued(destination, port); });
            });
    connect(printQueuePanel_, &PrintQueuePanel::ReprintRequested, this,
            [this](const QString &destination, const QString &port) {
                relay_->Invoke([=](RelayWorker &relay) { relay.ReprintLast(destination, port); });
            });
    // The first routing is handed over before Start, so the first cycle already has the panel's
    // routing.
    relay_->HandRouting(panel_->CurrentRouting());
    // The kitchen display is set up with the worker before the relay starts running.
    StartKitchenDisplay();
    relay_->Start();
}

// If construction throws a std::exception, the panel shows the reason and display_ stays null.
// StartRelay still goes on to start the relay. Start and Follow run outside the try.
void MainWindow::StartKitchenDisplay()
{
    try {
        display_ = std::make_unique<KitchenDisplayHost>(services_.root, datasets_.Logon, services_.clock);
    } catch (const std::exception &error) {
        displayPanel_->ShowUnavailable(QString::fromUtf8(error.what()));
        return;
    }
    display_->Start(relay_->Worker());
    displayPanel_->Follow(*display_);
}

void MainWindow::ShowRelayReport(const RelayReport &report)
{
    relayPanel_->ShowRelayStatus(report.status);
    relayPanel_->ShowSetAside(report.setAside);
    relayPanel_->ShowMissingObjects(report.missingObjects);
    strandedPanel_->Show(report.stranded);
    // A queue error wins over a queue. If the report carries neither, the queue panel keeps what
    // it showed before.
    if (!report.printQueueError.isEmpty())
        printQueuePanel_->ShowUnreadable(report.printQueueError);
    else if (report.printQueue)
        printQueuePanel_->Show(*report.printQueue);
}

} // namespace vantro
