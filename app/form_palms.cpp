/*
 * The frameless main window that drives the relay. It builds the datasets, settings, print buffer,
 * report viewer and poll cycle as members and wires them to panels and timers. Start-up is split
 * in two: FormCreate runs from the constructor, and FormShow runs on the first showing. After
 * that, the one-shot Timer3 starts the relay wakeup and the repeating Timer2. Each Timer2 tick
 * runs a poll cycle, rearms the wakeup and refreshes the status strip and the print-queue panel.
 * The window also serves as the web access's view, the poll cycle's timer and the relay's status
 * view.
 */
#include "app/form_palms.h"

#include "app/guarded.h"
#include "app/print_queue_panel.h"
#include "app/qr_image.h"
#include "app/relay_status_panel.h"
#include "app/relay_wakeup.h"
#include "app/settings_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace vantro {

namespace {

const QSize kPictureSize(695, 463);
const int kStatusHeight = 170;

} // namespace

// Members are initialised in declaration order. context_, pollCycle_ and web_ take references to
// datasets_, settings_, buffer_, viewer_ and relay_, which are declared before them. Reordering
// the members would hand them objects that are not yet constructed.
TFormPalms::TFormPalms(AppServices services)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      viewer_(services_.root, services_.printers, services_.prompts, this),
      context_{datasets_, settings_, services_.root, buffer_, services_.printers, viewer_, services_.clock, relay_},
      pollCycle_(context_, *this, *this),
      web_(services_.root, *this, services_.shell, services_.prompts),
      background_(QStringLiteral(":/app/background.svg")),
      controls_(BuildPalmsControls(this)),
      panel_(new SettingsPanel(controls_, settings_, datasets_, services_.root, services_.prompts, this)),
      printQueuePanel_(new PrintQueuePanel(datasets_.Logon, RelayOwner(services_.root.Root()), [this] {
                                               // Marks that the print queue may hold jobs and asks
                                               // for a cycle without waiting for the next tick.
                                               relay_.printQueueMayHoldJobs = true;
                                               RunCycleSoon();
                                           },
                                           this)),
      relayPanel_(new RelayStatusPanel(relay_.setAside, datasets_.LogonP, printQueuePanel_, this)),
      wakeup_(new RelayWakeup(datasets_, pollCycle_, [this] { RunCycleSoon(); }, this)),
      Timer2(new QTimer(this)),
      Timer3(new QTimer(this))
{
    setObjectName(QStringLiteral("FormPalms"));
    setWindowTitle(QStringLiteral("Interface Vantro / Mobile"));
    // The picture keeps its size; the relay's status strip lies below it.
    setFixedSize(kPictureSize.width(), kPictureSize.height() + kStatusHeight);
    // The strip fills the 170 pixels added below the 463-pixel picture.
    relayPanel_->setGeometry(0, kPictureSize.height(), kPictureSize.width(), kStatusHeight);
    relay_.owner = RelayOwner(services_.root.Root());

    Timer3->setObjectName(QStringLiteral("Timer3"));
    // Timer3 fires once, 2 s after the first showing. Timer2 then repeats every 5 s.
    Timer3->setInterval(2000);
    Timer3->setSingleShot(true);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(5000);
    pollCycle_.SetBillPhase([this] { RunBillPhase(context_, billOptions_); });
    ConnectControls();

    // Any exception from FormCreate is shown in the error box, and construction still completes.
    Guarded(services_.prompts, [this] { FormCreate(); });

    // Centres the window on the primary screen's available area. With no screen, the position is
    // left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The wakeup's event registration and watchdogs use the datasets'
// connections, which go with the members before Qt deletes the children.
TFormPalms::~TFormPalms()
{
    // Deleting the child here removes it from this window's children, so Qt does not delete it
    // again.
    delete wakeup_;
}

void TFormPalms::ConnectControls()
{
    connect(Timer3, &QTimer::timeout, this, &TFormPalms::Timer3Timer);
    connect(Timer2, &QTimer::timeout, this, &TFormPalms::Timer2Timer);
    // Closing runs closeEvent and therefore FormClose.
    connect(controls_.SpeedButton4, &QToolButton::clicked, this, &QWidget::close);
    connect(controls_.SpeedButton3, &QToolButton::clicked, this, &QWidget::showMinimized);
    // Any exception from Save or PressButton is shown instead of crossing the event loop.
    connect(controls_.SpeedButton2, &QToolButton::clicked, this,
            [this] { Guarded(services_.prompts, [this] { panel_->Save(); }); });
    connect(controls_.BitBtn1, &QPushButton::clicked, this,
            [this] { Guarded(services_.prompts, [this] { web_.PressButton(); }); });
}

void TFormPalms::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    // The SVG is drawn at the fixed picture size rather than the window size, which leaves the
    // strip below to the relay panel.
    background_.render(&painter, QRectF(QPointF(), kPictureSize));
}

void TFormPalms::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring from the task bar shows the window again; the start-up runs once.
    if (shown_)
        return;
    shown_ = true;
    Guarded(services_.prompts, [this] { FormShow(); });
    // Armed only now, so no poll cycle starts while the start-up still waits on a message box.
    Timer3->start();
}

void TFormPalms::closeEvent(QCloseEvent *event)
{
    // The close is accepted even when FormClose throws; the error is only shown.
    Guarded(services_.prompts, [this] { FormClose(); });
    event->accept();
}

void TFormPalms::FormClose()
{
    web_.Stop();
}

void TFormPalms::Timer3Timer()
{
    Timer3->stop();
    // The wakeup starts before the first poll cycle, which then comes 5 s later.
    wakeup_->Start();
    Timer2->start();
}

void TFormPalms::Timer2Timer()
{
    // Only the cycle is guarded; the wakeup is rearmed and the panels are refreshed whether or not
    // it threw.
    Guarded(services_.prompts, [this] { pollCycle_.Run(); });
    wakeup_->Rearm();
    relayPanel_->Refresh();
    printQueuePanel_->Refresh();
}

void TFormPalms::RunCycleSoon()
{
    if (!Timer2->isActive())
        return; // a cycle is running, or polling has not started yet
    Timer2->stop();
    // A zero-delay single shot defers the cycle to the event loop, so it never runs inside the
    // caller, for example the print-queue callback. Timer2Timer does not restart Timer2; polling
    // resumes only when Start is called.
    QTimer::singleShot(0, this, &TFormPalms::Timer2Timer);
}

void TFormPalms::Stop()
{
    // The poll cycle holds this window as its PollTimer and pauses and resumes Timer2 through Stop
    // and Start.
    Timer2->stop();
}

void TFormPalms::Start()
{
    Timer2->start();
}

void TFormPalms::ShowRelayStatus(const RelayStatus &status)
{
    relayPanel_->ShowRelayStatus(status);
}

void TFormPalms::AlertOutage(const RelayStatus &status)
{
    relayPanel_->AlertOutage(status);
}

QString TFormPalms::PortText() const
{
    return controls_.Edit34->text();
}

void TFormPalms::SetPortText(const QString &port)
{
    controls_.Edit34->setText(port);
}

void TFormPalms::SetAddressLabel(const QString &text)
{
    controls_.Label45->setText(text);
}

void TFormPalms::SetConnectionCode(const QString &url, const QrMatrix &code)
{
    controls_.Image1->setPixmap(QPixmap::fromImage(FitQrImage(QrImage(code))));
    // The URL is kept in the tooltip, beside the scaled image.
    controls_.Image1->setToolTip(url);
}

void TFormPalms::SetButtonLook(const WebButtonLook &look)
{
    QPushButton *button = controls_.BitBtn1;
    QFont font;
    // Later families are fallbacks for when the first is not installed.
    font.setFamilies({QString::fromLatin1(WebButtonLook::kFontFamily), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(WebButtonLook::kFontPointSize);
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    // With no colour, the caption takes the application's normal text colour, which also undoes
    // any earlier custom colour.
    palette.setColor(QPalette::ButtonText, look.colour ? QColor(look.colour->red, look.colour->green, look.colour->blue)
                                                       : QApplication::palette().color(QPalette::WindowText));
    button->setPalette(palette);
    button->setText(look.caption);
}

} // namespace vantro
