/*
 * Runs the relay without a window: prompts and report views go to the log, and ServiceHost
 * connects the databases, starts the phones' web server, the relay thread and the kitchen display,
 * then watches settings files. Only the connection and web server creation must succeed; later
 * steps are logged and skipped on failure. Afterwards a change to the printer or backup settings
 * reloads the routing, while a change to a start-only file is just logged.
 */
#include "app/service_host.h"

#include "app/startup_steps.h"
#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/print_settings_changes.h"
#include "config/routing.h"
#include "display/settings/monitor_pairing.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(serviceLog, "vantro.service")

const QString kPrinterSettingsName = QStringLiteral("bares/ImpPalm.INI");
const QString kBackupSettingsName = QStringLiteral("bares/ImpReserva.INI");
// Read at start only: the database connections, the display's server and
// pairing, the phones' web port.
const QStringList kReadAtStart{QStringLiteral("bares/SetupRede.Ini"), QStringLiteral("database-login.conf"),
                               QStringLiteral("bares/PortaMonitor.ini"), QStringLiteral("monitor-pairing.conf"),
                               QStringLiteral("bares/PortaServerWeb.ini")};

} // namespace

void LogPrompts::Message(const QString &text)
{
    // Newlines become spaces so each message stays one log line.
    qCWarning(serviceLog).noquote() << QString(text).replace('\n', ' ').trimmed();
}

void LogPrompts::Information(const QString &text, const QString &caption)
{
    qCInfo(serviceLog).noquote() << caption + QStringLiteral(":") << text;
}

void LogPrompts::Error(const QString &text)
{
    qCCritical(serviceLog).noquote() << QString(text).replace('\n', ' ');
}

void LogViewer::Show(const PrintBuffer &buffer)
{
    // With no screen, the report goes to the log line by line, each marked with a bar to set it
    // apart from other entries.
    qCWarning(serviceLog).noquote() << "\"Visualizar\" não tem tela aqui; o relatório segue no log";
    for (const QString &line : buffer.lines)
        qCInfo(serviceLog).noquote() << "  |" << line;
}

ServiceHost::ServiceHost(InstallRoot root, PrintSystem &printers, Shell &shell, const Clock &clock)
    : root_(std::move(root)),
      printers_(printers),
      clock_(clock),
      web_(root_, webView_, shell, prompts_)
{
}

bool ServiceHost::StartUp()
{
    try {
        web_.Create();
        // Shutdown is handed to the connection step as a callback.
        ConnectAtStartUp(datasets_, root_, prompts_, [this] { Shutdown(); });
    } catch (const std::exception &error) {
        qCCritical(serviceLog).noquote() << "início falhou:" << QString::fromUtf8(error.what()).replace('\n', ' ');
        // A failure here ends start-up with false; nothing after it is tried.
        return false;
    }
    // Connected, the relay can work: it makes its own objects when it
    // attaches. A step that fails now costs only what that step sets.
    const auto step = [](const char *what, const auto &run) {
        try {
            run();
        } catch (const std::exception &error) {
            qCCritical(serviceLog).noquote()
                << "início:" << what
                << "falhou, o repasse continua:" << QString::fromUtf8(error.what()).replace('\n', ' ');
        }
    };
    step("a atualização do esquema", [this] { ReadCompanyAndUpgradeSchema(datasets_, billOptions_); });
    // Outside the wrapper, so an exception while reading these settings leaves StartUp.
    if (!RestorePrinterSettings(root_, settings_))
        qCWarning(serviceLog).noquote() << "sem configuração de impressão em"
                                        << root_.Bares(QStringLiteral("ImpPalm.INI"))
                                        << "- os destinos ficam vazios até serem gravados pela janela";
    step("a partida do servidor web", [this] { web_.StartUp(); });
    step("a leitura das opções da retaguarda", [this] { ReadShowTimeOptions(datasets_, billOptions_); });
    // The relay is built even when earlier steps failed, and its outages are sent to AlertOutage.
    RelaySetup setup{root_, printers_, viewer_, clock_, billOptions_, {}};
    relay_ = std::make_unique<RelayThread>(std::make_unique<RelayWorker>(setup, datasets_.Logon, datasets_.LogonP));
    connect(&relay_->Worker(), &RelayWorker::OutageBegan, this, &ServiceHost::AlertOutage);
    step("o monitor da cozinha", [this] {
        display_ = std::make_unique<KitchenDisplayHost>(root_, datasets_.Logon, clock_);
        // The display starts against the relay's worker, so it must follow relay_; if it fails,
        // the relay runs without it.
        display_->Start(relay_->Worker());
        // The code lets any screen in: it stays in its file, not in the log.
        qCInfo(serviceLog).noquote() << "monitor da cozinha em" << display_->Address()
                                     << "- para parear uma tela: vantro-interface --pairing --root" << root_.Root()
                                     << QStringLiteral("(como o dono de %1)").arg(PairingCodePath(root_));
    });
    // Routing from the settings read above is handed over before the thread starts.
    relay_->HandRouting(MakeRouting(settings_));
    relay_->Start();
    WatchSettings();
    qCInfo(serviceLog).noquote() << "repassando para" << root_.Root() << "- primeira leitura em 2 s, depois a cada 5 s";
    return true;
}

void ServiceHost::WatchSettings()
{
    // One watch covers the two print-related files and every start-only file, so changes to the
    // latter can be reported.
    settingsWatch_ = std::make_unique<SettingsWatch>(root_, QStringList{kPrinterSettingsName, kBackupSettingsName}
                                                                + kReadAtStart);
    connect(settingsWatch_.get(), &SettingsWatch::Changed, this, &ServiceHost::SettingsChanged);
}

void ServiceHost::SettingsChanged(const QStringList &names)
{
    QStringList later;
    for (const QString &name : names)
        if (kReadAtStart.contains(name))
            later << root_.Path(name);
    if (!later.isEmpty())
        qCWarning(serviceLog).noquote() << later.join(QStringLiteral(", "))
                                        << "mudou; vale quando o serviço começar de novo (systemctl restart "
                                           "vantro-interface)";
    // Any name outside the start-only list is a print-related file, so settings are reread.
    // Example: ImpPalm and SetupRede changed, one of two is start-only, so reload.
    if (later.size() < names.size())
        ReloadPrintSettings();
}

void ServiceHost::ReloadPrintSettings()
{
    // Read into a fresh copy first, so a missing or unreadable file leaves settings_ and the
    // running routing untouched.
    PanelSettings fresh;
    try {
        if (!RestorePrinterSettings(root_, fresh)) {
            qCWarning(serviceLog).noquote()
                << PrinterSettingsPath(root_) << "sumiu; o repasse segue com a configuração de impressão que tinha";
            return;
        }
    } catch (const FileError &error) {
        qCCritical(serviceLog).noquote() << error.Text()
                                         << "- o repasse segue com a configuração de impressão que tinha";
        return;
    }
    const QStringList changes = PrintSettingsChanges(settings_, fresh);
    // settings_ takes the fresh copy even when nothing the relay uses changed.
    settings_ = fresh;
    if (changes.isEmpty()) {
        qCInfo(serviceLog).noquote() << "configuração de impressão gravada sem mudar o que o repasse usa";
        return;
    }
    // Only a change the relay uses builds and hands over new routing.
    relay_->HandRouting(MakeRouting(settings_));
    qCInfo(serviceLog).noquote() << "configuração de impressão relida:" << changes.join(QStringLiteral("; "))
                                 << "- vale a partir do próximo ciclo";
}

void ServiceHost::Shutdown()
{
    web_.Stop();
    // relay_ is still null when StartUp failed before making it.
    if (relay_)
        relay_->Stop();
}

void LogWebView::SetConnectionCode(const QString &url, const QrMatrix &)
{
    if (!url.isEmpty()) // else the phones' web server logged why there is none
        qCInfo(serviceLog).noquote() << "celulares conectam em" << url;
}

void LogWebView::SetButtonLook(const WebButtonLook &look)
{
    qCInfo(serviceLog).noquote() << look.caption;
}

void ServiceHost::AlertOutage(const RelayStatus &status)
{
    // Each outage is logged as critical, with its start in ISO form and the error on one line.
    qCCritical(serviceLog).noquote() << "repasse parado desde" << status.since.toString(Qt::ISODate) << "-"
                                     << QString(status.error).replace('\n', ' ');
}

} // namespace vantro
