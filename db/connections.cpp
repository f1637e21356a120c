#include "db/connections.h"

#include "config/config_files.h"
#include "config/line_file.h"
#include "config/text.h"

namespace vantro {

namespace {

bool InUse(const QString &serverAddress)
{
    return !Trimmed(serverAddress).isEmpty();
}

} // namespace

QString ServerAddress(const InstallRoot &root)
{
    const QString candidate = ReadServerCandidate(root);
    const QString trimmed = Trimmed(candidate);
    if (trimmed.size() < 8)
        return {};
    const QChar first = trimmed.front();
    if (first < QLatin1Char('0') || first > QLatin1Char('9'))
        return {};
    return candidate;
}

QString MainDatabasePath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("QORVVANTRO26.FDB"));
}
QString HandheldDatabasePath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("QORVPALMS.FDB"));
}

void SetDatabaseLogin(Datasets &datasets, const DatabaseLogin &login)
{
    datasets.Logon.SetLogin(login.user, login.password);
    datasets.LogonP.SetLogin(login.user, login.password);
}

void SetDatabaseStrings(Datasets &datasets, const InstallRoot &root, const QString &serverAddress)
{
    const QString prefix = InUse(serverAddress) ? serverAddress + QLatin1Char(':') : QString();
    datasets.Logon.SetDatabase(prefix + MainDatabasePath(root));
    datasets.LogonP.SetDatabase(prefix + HandheldDatabasePath(root));
}

void ConnectDatabases(Datasets &datasets, const InstallRoot &root, const QString &serverAddress, Prompts &prompts,
                      const std::function<void()> &closeHandler)
{
    bool failed = false;
    try {
        datasets.Logon.Connect();
        datasets.LogonP.Connect();
    } catch (const std::exception &) {
        failed = true; // expected when the server is unreachable; handled below
    }
    if (failed && InUse(serverAddress)) {
        prompts.Message(QStringLiteral(" Erro ao Conectar servidor..."));
        if (closeHandler)
            closeHandler();
        datasets.Logon.SetDatabase(MainDatabasePath(root));
        datasets.Logon.Connect();
    }
    datasets.LogonP.Connect();
}

} // namespace vantro
