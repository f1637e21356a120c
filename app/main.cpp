// vantro-interface: one copy per user, one main window, the event loop.
#include "app/form_palms.h"
#include "app/qt_prompts.h"
#include "app/single_instance.h"
#include "app/stop_signals.h"
#include "print/qt_print_system.h"
#include "web/detached_shell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <memory>

namespace {

// --help and --version print and exit; they need no display.
bool OnlyPrints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace vantro;
    const std::unique_ptr<QCoreApplication> app =
        OnlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantro-interface"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTRO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Relays handheld orders to the kitchen and prints bill checks."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Installation folder (default %1).").arg(InstallRoot::DefaultRoot()),
                                        QStringLiteral("DIR"), InstallRoot::DefaultRoot());
    parser.addOption(rootOption);
    parser.process(*app);

    QtPrompts prompts;
    if (!AcquireInstanceLock(QStringLiteral("InterfaceVantroTablet22"))) {
        prompts.Information(QStringLiteral("Você não pode executar outra cópia do aplicativo."),
                            QStringLiteral("Informação do Sistema"));
        return 0;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro 22 plus"));
    QtPrintSystem printers;
    DetachedShell shell;
    SystemClock clock;
    TFormPalms form({InstallRoot(QFileInfo(parser.value(rootOption)).absoluteFilePath()), printers, prompts, shell, clock});
    // After the connections: the client library has set its handlers.
    const StopSignals stopSignals(form, [&form] { form.close(); });
    form.show();
    QApplication::exec();
    return 0;
}
