/*
 * Ties the address choice to the installation. It reads the override line from PortaMonitor.ini,
 * takes a fresh network snapshot on every call, and logs the result only when it differs from the
 * last one logged. LocalAddress, ServerAddressLabel and ServerUrl all go through
 * ChooseLocalAddress, so each call rereads both the file and the network.
 */
#include "address/server_address.h"

#include "config/line_file.h"

#include <QLoggingCategory>
#include <QMutex>

namespace vantro {
namespace {

Q_LOGGING_CATEGORY(addressLog, "vantro.address")

QString WithPort(const QString &address, const QString &port)
{
    return port == QLatin1String("80") ? address : address + QLatin1Char(':') + port;
}

// The window, the service and the display's thread all ask; the log names a
// choice once.
void LogOnce(const AddressChoice &choice)
{
    // These statics are shared by every caller on every thread; the mutex guards both the
    // comparison and the update.
    static QMutex mutex;
    static AddressChoice logged;
    const QMutexLocker lock(&mutex);
    if (choice == logged)
        return;
    logged = choice;
    if (choice.reachable)
        qCInfo(addressLog).noquote() << "endereço desta máquina para telas e celulares:" << choice.address << "-"
                                     << choice.reason;
    else
        qCWarning(addressLog).noquote() << "endereço desta máquina para telas e celulares:"
                                        << (choice.address.isEmpty() ? QStringLiteral("nenhum") : choice.address) << "-"
                                        << choice.reason;
}

} // namespace

AddressChoice ChooseLocalAddress(const InstallRoot &root)
{
    QString overrideLine;
    try {
        overrideLine = ReadLineFile(root.Bares(QStringLiteral("PortaMonitor.ini"))).Line(kAddressOverrideLine);
    } catch (const FileError &error) {
        qCWarning(addressLog).noquote() << error.Text();
    }
    const AddressChoice choice = ChooseAddress(overrideLine, ReadNetwork());
    LogOnce(choice);
    return choice;
}

QString LocalAddress(const InstallRoot &root)
{
    return ChooseLocalAddress(root).address;
}

QString ServerAddressLabel(const InstallRoot &root, const QString &port)
{
    return WithPort(QStringLiteral("IP Servidor: ") + LocalAddress(root), port);
}

QString ServerUrl(const InstallRoot &root, const QString &port)
{
    return WithPort(QStringLiteral("http://") + LocalAddress(root), port);
}

} // namespace vantro
