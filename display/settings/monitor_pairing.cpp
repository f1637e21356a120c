/*
 * Loads the pairing code from a file under the install root, creating it with a fresh random code
 * when it is absent, and rewrites it on renewal. Each failure is logged as critical and thrown as
 * PairingFileError: permissions open to others, an unreadable file, bad contents or a failed
 * write. So callers never receive an empty code.
 */
#include "display/settings/monitor_pairing.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(pairingLog, "vantro.monitor")

[[noreturn]] void Refuse(const QString &message)
{
    qCCritical(pairingLog).noquote() << message;
    throw PairingFileError(message.toStdString());
}

// 20 letters and digits from the system's random source: too many to guess
// over the network, few enough to type.
QString RandomCode()
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString code;
    for (int i = 0; i < 20; ++i)
        code += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return code;
}

QString WriteCode(const QString &path)
{
    const QString code = RandomCode();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any old code in place. Permissions are narrowed before the code is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(code.toLatin1() + '\n') < 0 || !file.commit())
        Refuse(QStringLiteral("Não foi possível gravar o código de pareamento %1: %2").arg(path, file.errorString()));
    qCInfo(pairingLog).noquote() << "novo código de pareamento em" << path;
    return code;
}

} // namespace

QString PairingCodePath(const InstallRoot &root)
{
    return root.Path(QStringLiteral("monitor-pairing.conf"));
}

QString LoadPairingCode(const InstallRoot &root)
{
    const QString path = PairingCodePath(root);
    const QFileInfo info(path);
    if (!info.exists())
        return WriteCode(path);
    constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                             | QFileDevice::WriteOther;
    // Any group or other read or write bit refuses the file. Only owner-only permissions are
    // accepted.
    if (info.permissions() & kOthers)
        Refuse(QStringLiteral("O arquivo de pareamento %1 pode ser lido ou alterado por outros usuários e não foi "
                              "usado; deixe-o só para o dono (chmod 600 %1).")
                   .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("Não foi possível ler o arquivo de pareamento %1: %2").arg(path, file.errorString()));
    const QString code = QString::fromLatin1(file.readAll()).trimmed();
    // Fewer than 12 characters, or anything other than ASCII letters and digits, refuses the file.
    // trimmed removes the newline that WriteCode adds.
    if (code.size() < 12 || code.contains(QRegularExpression(QStringLiteral("[^0-9A-Za-z]"))))
        Refuse(QStringLiteral("O arquivo de pareamento %1 não tem um código válido; apague-o para gerar outro.")
                   .arg(path));
    return code;
}

QString RenewPairingCode(const InstallRoot &root)
{
    return WriteCode(PairingCodePath(root));
}

} // namespace vantro
