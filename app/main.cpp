// vantro-interface: one copy per user, one main window, the event loop.
#include "app/form_palms.h"
#include "app/qt_prompts.h"
#include "app/single_instance.h"
#include "print/qt_print_system.h"
#include "web/detached_shell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    using namespace vantro;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantro-interface"));
    QApplication::setApplicationVersion(QStringLiteral(VANTRO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Relays handheld orders to the kitchen and prints bill checks."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("Installation folder (default %1).")
                                                                   .arg(InstallRoot::DefaultRoot()),
                                        QStringLiteral("DIR"), InstallRoot::DefaultRoot());
    parser.addOption(rootOption);
    parser.process(app);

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
    form.show();
    QApplication::exec();
    return 0;
}
