/*
 * Finds the database user and password, starting from the built-in defaults, then the login file,
 * then the environment. Each step overwrites only the values it sets, so the environment wins. A
 * parallel record notes where each value came from, so the log line names the sources without
 * printing the password. An existing login file that cannot be used logs a critical message and
 * throws instead of falling back.
 */
#include "config/database_login.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <tuple>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(lcLogin, "vantro.login")

const QString kUserKey = QStringLiteral("ISC_USER");
const QString kPasswordKey = QStringLiteral("ISC_PASSWORD");

[[noreturn]] void Refuse(const QString &message)
{
    qCCritical(lcLogin).noquote() << message;
    throw LoginFileError(message.toStdString());
}

// Keys and values of the login file, each noted in `source` as coming from
// it; a line that is neither blank, a comment nor KEY=VALUE with a known key
// is refused rather than guessed at.
void ReadLoginFile(const QString &path, DatabaseLogin &login, DatabaseLogin &source)
{
    const QFileInfo info(path);
    // Any group or other bit, even execute, makes the file refused; only the owner's bits may be
    // set.
    constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions() & kOthers)
        Refuse(QStringLiteral(
                   "O arquivo de senha do banco %1 pode ser lido ou alterado por outros usuários e não foi usado; "
                   "deixe-o só para o dono (chmod 600 %1).")
                   .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("Não foi possível ler o arquivo de senha do banco %1: %2").arg(path, file.errorString()));
    int number = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        ++number;
        // Each line is decoded as UTF-8 and trimmed, which also drops the carriage return of a
        // Windows line ending.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // With no '=', indexOf gives -1: the key is the whole line and equals > 0 fails, so the
        // line is refused. A line that starts with '=' is refused as well.
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A later line with the same key overwrites an earlier one.
        if (equals > 0 && key == kUserKey) {
            login.user = value;
            source.user = path;
        } else if (equals > 0 && key == kPasswordKey) {
            login.password = value;
            source.password = path;
        } else {
            Refuse(QStringLiteral("Linha %1 do arquivo de senha do banco %2 não é ISC_USER=... nem ISC_PASSWORD=... - "
                                  "deixe só essas linhas, linhas em branco e comentários (#)")
                       .arg(number)
                       .arg(path));
        }
    }
}

} // namespace

QString DatabaseLoginPath(const InstallRoot &root)
{
    return root.Path(QStringLiteral("database-login.conf"));
}

DatabaseLogin LoadDatabaseLogin(const InstallRoot &root, const QProcessEnvironment &environment)
{
    DatabaseLogin login{QStringLiteral("SYSDBA"), QStringLiteral("qelvorint")};
    DatabaseLogin source{QStringLiteral("default"), QStringLiteral("default")};
    const QString path = DatabaseLoginPath(root);
    // A missing file is not an error; only a file that exists is read, and only then can this step
    // throw.
    if (QFileInfo::exists(path))
        ReadLoginFile(path, login, source);
    for (auto [key, value, from] : {std::tuple{kUserKey, &login.user, &source.user},
                                    std::tuple{kPasswordKey, &login.password, &source.password}}) {
        // An empty environment variable counts as unset and leaves the value from the file or the
        // default.
        if (const QString set = environment.value(key); !set.isEmpty()) {
            *value = set;
            *from = key;
        }
    }
    qCInfo(lcLogin).noquote() << "usuário do banco" << login.user << "de" << source.user << "- senha de"
                              << source.password;
    return login;
}

} // namespace vantro
