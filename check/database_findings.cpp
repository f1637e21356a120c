/*
 * Tries to connect to the main and handheld databases with the configured login and records one
 * finding per database. It first makes sure the login file belongs to this user and can be loaded,
 * then reports where the server address came from. Each database gets a fresh Connection. A
 * refusal is reported with the server's message and with advice that WhatToDo picks from the
 * error's type, SQL state or text.
 */
#include "check/findings.h"

#include "config/database_login.h"
#include "config/text.h"
#include "db/connection.h"
#include "db/connections.h"
#include "db/database_error.h"

#include <QFileInfo>

namespace vantro {

namespace {

// What a person does about the server's answer.
QString WhatToDo(const DatabaseError &error, const QString &path)
{
    const QString message = error.Message();
    // The tests run in order, so an unreachable server wins over any other sign in the same
    // message.
    if (dynamic_cast<const ServerUnreachable *>(&error) || message.contains(QLatin1String("network request")))
        return QStringLiteral("nada responde nesse endereço: inicie o servidor Firebird (sudo systemctl start "
                              "firebird3.0) ou corrija a linha 0 de bares/SetupRede.Ini");
    // SQLSTATE 28000 is the standard invalid-authorization state, so it is reported as a refused
    // user or password.
    if (error.SqlState() == QLatin1String("28000"))
        return QStringLiteral("o servidor recusou o usuário ou a senha: ponha ISC_USER e ISC_PASSWORD certos em "
                              "database-login.conf");
    if (message.contains(QLatin1String("I/O error")))
        return QStringLiteral("o servidor não abre esse arquivo: o banco deve estar nesse caminho no servidor, do "
                              "usuário do servidor (sudo chown firebird:firebird %1)")
            .arg(path);
    return QStringLiteral("veja a mensagem do servidor");
}

void TryConnect(const QString &what, const QString &prefix, const QString &path, const DatabaseLogin &login,
                Findings &findings)
{
    Connection connection(what);
    connection.SetLogin(login.user, login.password);
    connection.SetDatabase(prefix + path);
    try {
        connection.Connect();
        findings.Ok(QStringLiteral("%1 %2 conectado como %3").arg(what, connection.Database(), login.user));
    } catch (const DatabaseError &error) {
        findings.Fault(
            QStringLiteral("%1 %2: %3 - %4")
                .arg(what, connection.Database(), QString(error.Message()).replace('\n', ' '), WhatToDo(error, path)));
    }
}

} // namespace

void CheckDatabases(const InstallRoot &root, const QProcessEnvironment &environment, Findings &findings)
{
    // Stops before reading a login file owned by another user, since OwnedByThisUser has already
    // noted the fault.
    if (!OwnedByThisUser(DatabaseLoginPath(root), findings))
        return;
    DatabaseLogin login;
    try {
        login = LoadDatabaseLogin(root, environment);
    } catch (const LoginFileError &error) {
        // A login file that cannot be loaded ends the database checks, because no connection could
        // be tried.
        findings.Fault(QString::fromUtf8(error.what()));
        return;
    }
    const QString address = ServerAddress(root);
    const QString setup = root.Bares(QStringLiteral("SetupRede.Ini"));
    if (Trimmed(address).isEmpty())
        findings.Ok(QStringLiteral("a linha 0 de %1 não é um endereço: os bancos abrem pelo caminho local, pelo "
                                   "servidor Firebird desta máquina quando há um")
                        .arg(setup));
    else
        findings.Ok(QStringLiteral("servidor dos bancos: %1 (%2)")
                        .arg(Trimmed(address), QFileInfo::exists(setup)
                                                   ? QStringLiteral("linha 0 de ") + setup
                                                   : QStringLiteral("sem ") + setup + QStringLiteral(": o local")));
    // A non-blank address, kept untrimmed, is followed by a colon and prefixed to each path. A
    // blank address leaves the plain local path.
    const QString prefix = Trimmed(address).isEmpty() ? QString() : address + QLatin1Char(':');
    // Both databases are tried even when the first one fails, so each gets its own finding.
    TryConnect(QStringLiteral("banco principal"), prefix, MainDatabasePath(root), login, findings);
    TryConnect(QStringLiteral("banco dos celulares"), prefix, HandheldDatabasePath(root), login, findings);
}

} // namespace vantro
