/*
 * Checks every print destination the saved settings route to, without printing anything. It reads
 * the backup and printer settings the way the program does, builds the routing from them, then
 * passes each selector's destination, followed by each set backup, through one checker that adds
 * findings. A read error in either settings file, or a missing printer settings file, ends the
 * check before any destination is examined.
 */
#include "check/findings.h"

#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/routing.h"
#include "print/printer_check.h"

#include <unistd.h>

namespace vantro {

namespace {

using namespace std::chrono_literals;

QString Shown(const Destination &destination)
{
    // A port destination shows its port text after a fixed label; every other kind shows its text
    // in quotes.
    return destination.kind == DestinationKind::Port ? QStringLiteral("\"Informar Porta\" ") + destination.portText
                                                     : QLatin1Char('"') + destination.text + QLatin1Char('"');
}

bool Installed(const QStringList &installed, const QString &name)
{
    // Queue names compare without case, so "Cozinha" matches an installed "cozinha".
    return installed.contains(name, Qt::CaseInsensitive);
}

// Fixed destinations are settled by their kind; printers must be installed,
// and then they and port paths are asked for their state, as the relay's
// printer checks do.
void CheckDestination(const QString &what, const Destination &destination, bool kitchen, const PrintSystem &printers,
                      Findings &findings)
{
    const QString shown = Shown(destination);
    // A refused destination gets one fault and nothing else about it is checked.
    if (destination.Refused()) {
        findings.Fault(
            QStringLiteral("%1: %2 recusado: %3 - corrija na janela e grave").arg(what, shown, destination.refusal));
        return;
    }
    switch (destination.kind) {
    case DestinationKind::Nowhere:
        findings.Ok(QStringLiteral("%1: %2 (não imprime)").arg(what, shown));
        return;
    case DestinationKind::Viewer:
        findings.Warn(QStringLiteral("%1: %2 - sem janela (no serviço) o relatório vai para o log").arg(what, shown));
        return;
    case DestinationKind::KitchenMonitor:
        if (kitchen) {
            findings.Ok(QStringLiteral("%1: %2").arg(what, shown));
            return;
        }
        break; // the bill check takes it for a printer's name
    case DestinationKind::Printer:
    case DestinationKind::Port:
        break;
    }
    // Only named destinations need an installed queue, because a port is probed directly below. A
    // kitchen monitor on selector 0 reaches this point and is checked as a printer named by its
    // text.
    if (destination.kind != DestinationKind::Port && !Installed(printers.PrinterNames(), destination.text)) {
        // The fault names where tickets would go instead: the default printer, or the waiting
        // queue when there is no default.
        const QString fallback = printers.DefaultPrinter();
        findings.Fault(
            QStringLiteral("%1: impressora %2 não instalada - os cupons iriam para %3; instale a fila (lpadmin -p "
                           "NOME -E -v ENDEREÇO -m MODELO) ou escolha outro destino na janela e grave")
                .arg(what, shown,
                     fallback.isEmpty() ? QStringLiteral("a fila de espera (não há impressora padrão)")
                                        : QStringLiteral("a impressora padrão \"%1\"").arg(fallback)));
        return;
    }
    // The namespace-qualified call reaches the shared destination checker, not this file's
    // function of the same name, and passes a two-second limit.
    const PrinterCheck state = vantro::CheckDestination(destination, 2s);
    // An answer with an empty state means ready, and an answer with a state text is a warning. No
    // answer is a fault only for a port that is a file path, because the effective user cannot
    // write there. Any other silent destination is a warning, since its tickets wait in the queue.
    if (state.answers && state.state.isEmpty())
        findings.Ok(QStringLiteral("%1: %2 pronta").arg(what, shown));
    else if (state.answers)
        findings.Warn(QStringLiteral("%1: %2 %3 - troque o papel logo").arg(what, shown, state.state));
    else if (destination.port && destination.port->kind == PortPath::Kind::Path)
        findings.Fault(QStringLiteral("%1: %2 %3 - a pasta de %4 não existe ou %5 não pode gravar nela")
                           .arg(what, shown, state.state, destination.port->location, UserName(geteuid())));
    else
        findings.Warn(QStringLiteral("%1: %2 %3 - os cupons esperam na fila até ela voltar; confira a impressora")
                          .arg(what, shown, state.state));
}

} // namespace

void CheckPrinters(const InstallRoot &root, const PrintSystem &printers, Findings &findings)
{
    // The backup file is applied first into the same settings object that the printer lines then
    // fill, so the routing sees both.
    PanelSettings settings;
    LineFile saved;
    try {
        ApplyBackupSettings(ReadLineFile(BackupSettingsPath(root)).lines, settings);
        saved = ReadLineFile(PrinterSettingsPath(root));
    } catch (const FileError &error) {
        findings.Fault(error.Text());
        return;
    }
    // Without the printer file, no destination is checked at all.
    if (!saved.exists) {
        findings.Fault(QStringLiteral("sem %1: o programa repassaria cada item sem destino - abra a janela uma vez "
                                      "(vantro-interface --root %2), escolha os destinos e grave")
                           .arg(PrinterSettingsPath(root), root.Root()));
        return;
    }
    ApplyPrinterSettings(saved.lines, settings);
    const Routing routing = MakeRouting(settings);
    for (std::size_t n = 0; n < routing.destinations.size(); ++n)
        CheckDestination(SelectorName(n), routing.destinations[n], n > 0, printers, findings);
    for (std::size_t n = 0; n < routing.backups.size(); ++n)
        if (routing.backups[n])
            CheckDestination(QStringLiteral("reserva da ") + SelectorName(n), *routing.backups[n], n > 0, printers,
                             findings);
}

} // namespace vantro
