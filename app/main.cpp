// vantro-interface: one copy per user, one main window, the event loop; or,
// with --no-window, the same relay as a service that logs to standard error.
#include "app/main_window.h"
#include "app/pairing_print.h"
#include "app/qt_prompts.h"
#include "app/service_host.h"
#include "app/single_instance.h"
#include "app/stop_signals.h"
#include "check/installation_check.h"
#include "phones/detached_shell.h"
#include "print/qt_print_system.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTextStream>
#include <unistd.h>

#include <memory>

namespace {

// The window run and the --no-window run use the same lock name, so one excludes the other.
const QString kInstanceLock = QStringLiteral("InterfaceVantroTablet22");
const QString kAnotherCopy = QStringLiteral("Você não pode executar outra cópia do aplicativo.");
const QString kSystemCaption = QStringLiteral("Informação do Sistema");

// Scans the raw argv before any application object exists and matches whole arguments only, so
// "--no-window=1" does not count.
bool HasArgument(int argc, char *argv[], std::initializer_list<QByteArrayView> names)
{
    for (int i = 1; i < argc; ++i) {
        for (const QByteArrayView name : names)
            if (name == argv[i])
                return true;
    }
    return false;
}

// --help and --version print and exit; they need no display.
bool OnlyPrints(int argc, char *argv[])
{
    // Only exact matches are seen; a combined form such as "-hv" is not.
    return HasArgument(argc, argv, {"-h", "--help", "--help-all", "-?", "-v", "--version"});
}

// Printing through Qt needs a GUI application, never a screen: the service
// draws its jobs off screen.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[], bool withoutWindow)
{
    if (OnlyPrints(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (withoutWindow) {
        // The variable must be set before the QGuiApplication is constructed, so that the
        // offscreen platform is chosen and no display server is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    // Only this branch creates a QApplication, which the window's widgets require.
    return std::make_unique<QApplication>(argc, argv);
}

int RunWithoutWindow(const vantro::InstallRoot &root)
{
    using namespace vantro;
    LogPrompts prompts;
    if (!AcquireInstanceLock(kInstanceLock)) {
        prompts.Information(kAnotherCopy, kSystemCaption);
        // The service exits with 1 on a second copy, whereas the window run exits with 0 after its
        // message.
        return 1;
    }
    QtPrintSystem printers;
    DetachedShell shell;
    SystemClock clock;
    ServiceHost host(root, printers, shell, clock);
    // A failed start-up returns 1 before any stop-signal handling is installed.
    if (!host.StartUp())
        return 1;
    // After the connections: the client library has set its handlers.
    const StopSignals stopSignals(host, [&host] { host.Shutdown(); });
    return QCoreApplication::exec();
}

// The check's own lines go to standard output; the warnings the program's
// readers log on the way stay on standard error.
int RunCheck(const vantro::InstallRoot &root)
{
    using namespace vantro;
    // Turns off info messages for every vantro category, so only warnings from the readers reach
    // standard error during the check.
    QLoggingCategory::setFilterRules(QStringLiteral("vantro.*.info=false"));
    QtPrintSystem printers;
    QTextStream out(stdout);
    return ReportFindings(CheckInstallation(root, printers, QProcessEnvironment::systemEnvironment()), out);
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace vantro;
    // Only the window needs a screen.
    const bool withoutWindow = HasArgument(argc, argv, {"--no-window", "--check", "--pairing"});
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv, withoutWindow);
    QCoreApplication::setApplicationName(QStringLiteral("vantro-interface"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTRO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Relays handheld orders to the kitchen and prints bill checks."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The default root is also the option's default value, so value() returns it when --root is
    // absent.
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Installation folder (default %1).")
                                            .arg(InstallRoot::DefaultRoot()),
                                        QStringLiteral("DIR"), InstallRoot::DefaultRoot());
    parser.addOption(rootOption);
    const QCommandLineOption noWindowOption(
        QStringLiteral("no-window"),
        QStringLiteral("Run as a service: no window, settings from the installation's files, log on standard error; "
                       "SIGTERM stops it."));
    parser.addOption(noWindowOption);
    const QCommandLineOption
        checkOption(QStringLiteral("check"),
                    QStringLiteral(
                        "Check the installation as the program would read it, as this user: one line per finding "
                        "with what to do; exit status 0 when the program would run."));
    parser.addOption(checkOption);
    const QCommandLineOption
        pairingOption(QStringLiteral("pairing"),
                      QStringLiteral(
                          "Print the kitchen display's pairing address and its QR code (run as the owner of the "
                          "installation's monitor-pairing.conf)."));
    parser.addOption(pairingOption);
    // process exits the program itself for --help, --version and unknown options.
    parser.process(*app);
    // A relative --root is made absolute against the current directory.
    const InstallRoot root(QFileInfo(parser.value(rootOption)).absoluteFilePath());
    // When several modes are given, --check takes precedence, then --pairing, then --no-window.
    if (parser.isSet(checkOption))
        return RunCheck(root);
    if (parser.isSet(pairingOption)) {
        QTextStream out(stdout);
        // The last argument tells PrintPairing whether standard output is a terminal.
        return PrintPairing(root, out, isatty(STDOUT_FILENO) == 1);
    }
    if (parser.isSet(noWindowOption))
        return RunWithoutWindow(root);

    QtPrompts prompts;
    if (!AcquireInstanceLock(kInstanceLock)) {
        prompts.Information(kAnotherCopy, kSystemCaption);
        // A second window copy exits with status 0 after showing its message.
        return 0;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro 22 plus"));
    QtPrintSystem printers;
    DetachedShell shell;
    SystemClock clock;
    MainWindow form({root, printers, prompts, shell, clock});
    // After the connections: the client library has set its handlers.
    const StopSignals stopSignals(form, [&form] { form.close(); });
    form.show();
    QApplication::exec();
    // The window run always returns 0; the result of exec is not used.
    return 0;
}
