/*
 * Derives the database strings of the two start-up connections from the install root and the
 * server address read from its setup file, then connects them. SetDatabaseLogin and
 * SetDatabaseStrings only store values that the connections use at their next Connect, so they
 * must come before ConnectDatabases. When the main database fails behind a server, it falls back
 * to its local path; the handheld database has no fallback.
 */
#include "db/connections.h"

#include "config/config_files.h"
#include "config/line_file.h"
#include "config/text.h"
#include "db/database_error.h"
#include "db/database_log.h"

#include <QFileInfo>

namespace vantro {

namespace {

// A server address counts as given when anything but white space is left in it.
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
    // The untrimmed address goes in front of the colon; trimming only decides whether an address
    // is used at all.
    const QString prefix = InUse(serverAddress) ? serverAddress + QLatin1Char(':') : QString();
    datasets.Logon.SetDatabase(prefix + MainDatabasePath(root));
    datasets.LogonP.SetDatabase(prefix + HandheldDatabasePath(root));
}

void ConnectDatabases(Datasets &datasets, const InstallRoot &root, const QString &serverAddress, Prompts &prompts,
                      const std::function<void()> &closeHandler)
{
    QString failure; // which database, where, and the server's own words
    try {
        datasets.Logon.Connect();
        datasets.LogonP.Connect();
    } catch (const DatabaseError &error) {
        // The message names the database that did not connect: LogonP when Logon is already
        // connected, Logon otherwise.
        const Connection &failed = datasets.Logon.Connected() ? datasets.LogonP : datasets.Logon;
        failure = QStringLiteral("%1 no servidor %2: %3")
                      .arg(QFileInfo(failed.Database()).fileName(), Trimmed(serverAddress),
                           QString(error.Message()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    if (!failure.isEmpty() && InUse(serverAddress)) {
        const QString localPath = MainDatabasePath(root);
        qCWarning(databaseLog).noquote() << "não conectou" << failure << "- o banco principal abre pelo caminho local"
                                         << localPath;
        prompts.Message(QStringLiteral(" Erro ao Conectar servidor...\n") + failure);
        if (closeHandler)
            closeHandler();
        datasets.Logon.SetDatabase(localPath);
        try {
            datasets.Logon.Connect();
        } catch (const DatabaseError &local) {
            // The server's reason first: the local path is only the fallback.
            throw DatabaseError(failure + QStringLiteral("\nCaminho local %1: %2").arg(localPath, local.Message()),
                                local.SqlCode(), local.SqlState());
        }
    }
    datasets.LogonP.Connect();
}

} // namespace vantro
