#include "app/service_host.h"

#include "app/startup_steps.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(serviceLog, "vantro.service")

} // namespace

void LogPrompts::Message(const QString &text) { qCWarning(serviceLog).noquote() << text.trimmed(); }

void LogPrompts::Information(const QString &text, const QString &caption)
{
    qCInfo(serviceLog).noquote() << caption + QStringLiteral(":") << text;
}

void LogPrompts::Error(const QString &text) { qCCritical(serviceLog).noquote() << QString(text).replace('\n', ' '); }

void LogViewer::Show(const PrintBuffer &buffer)
{
    qCWarning(serviceLog).noquote() << "\"Visualizar\" has no screen here; the report follows in the log";
    for (const QString &line : buffer.lines)
        qCInfo(serviceLog).noquote() << "  |" << line;
}

ServiceHost::ServiceHost(InstallRoot root, PrintSystem &printers, Shell &shell, const Clock &clock)
    : root_(std::move(root)),
      printers_(printers),
      clock_(clock),
      relay_(RelayOwner(root_.Root())),
      context_{datasets_, settings_, root_, buffer_, printers_, viewer_, clock_, relay_},
      pollCycle_(context_, *this, *this),
      web_(root_, *this, shell, prompts_),
      wakeup_(datasets_, pollCycle_, [this] { RunCycleSoon(); }, this)
{
    pollTimer_.setInterval(5000);
    pollCycle_.SetBillPhase([this] { RunBillPhase(context_, billOptions_); });
    connect(&pollTimer_, &QTimer::timeout, this, &ServiceHost::RunCycle);
}

bool ServiceHost::StartUp()
{
    try {
        web_.Create();
        ConnectAtStartUp(datasets_, root_, prompts_, [this] { Shutdown(); });
        datasets_.LogonP.Connect();
        ReadCompanyAndUpgradeSchema(datasets_, billOptions_);
        if (!RestorePrinterSettings(root_, settings_))
            qCWarning(serviceLog).noquote() << "no printer settings in" << root_.Bares(QStringLiteral("ImpPalm.INI"))
                                            << "- every destination is empty until they are saved from the window";
        web_.StartUp();
        ReadShowTimeOptions(datasets_, billOptions_);
    } catch (const std::exception &error) {
        qCCritical(serviceLog).noquote() << "start-up failed:" << QString::fromUtf8(error.what()).replace('\n', ' ');
        return false;
    }
    qCInfo(serviceLog).noquote() << "relaying for" << root_.Root() << "- first poll in 2 s, then every 5 s";
    QTimer::singleShot(2000, this, [this] {
        wakeup_.Start();
        pollTimer_.start();
    });
    return true;
}

// A cycle as soon as the event loop is free; none while one runs (the poll
// timer is stopped then, and the event is armed again after it).
void ServiceHost::RunCycleSoon()
{
    if (!pollTimer_.isActive())
        return;
    pollTimer_.stop();
    QTimer::singleShot(0, this, &ServiceHost::RunCycle);
}

void ServiceHost::RunCycle()
{
    pollCycle_.Run();
    wakeup_.Rearm();
}

void ServiceHost::Shutdown()
{
    pollTimer_.stop();
    web_.Stop();
}

void ServiceHost::SetAddressLabel(const QString &text)
{
    qCInfo(serviceLog).noquote() << "web access:" << text.simplified();
}

void ServiceHost::SetConnectionCode(const QString &url, const QrMatrix &)
{
    qCInfo(serviceLog).noquote() << "phones connect to" << url;
}

void ServiceHost::SetButtonLook(const WebButtonLook &look)
{
    qCInfo(serviceLog).noquote() << look.caption;
}

void ServiceHost::AlertOutage(const RelayStatus &status)
{
    qCCritical(serviceLog).noquote() << "relay stopped working since" << status.since.toString(Qt::ISODate) << "-"
                                     << QString(status.error).replace('\n', ' ');
}

} // namespace vantro
