#pragma once
// The two connections of the start-up sequence: the server address from
// SetupRede.Ini, the database strings, and connecting with the local
// fallback of the main database.
#include "config/database_login.h"
#include "config/install_root.h"
#include "config/platform.h"
#include "db/datasets.h"

#include <functional>

namespace vantro {

// Line 0 of ROOT/bares/SetupRede.Ini (default "127.0.0.1") as read, when its
// trimmed form has at least 8 characters and starts with a digit; otherwise
// empty (no server: the databases are opened by their local paths).
QString ServerAddress(const InstallRoot &root);

// Local paths of ROOT/bares/QORVVANTRO26.FDB and ROOT/bares/QORVPALMS.FDB.
QString MainDatabasePath(const InstallRoot &root);
QString HandheldDatabasePath(const InstallRoot &root);

// Logon and LogonP log in as `login` at their next connect.
void SetDatabaseLogin(Datasets &datasets, const DatabaseLogin &login);

// Logon and LogonP get "address:path" when the trimmed address is not empty
// (the address untrimmed), the local paths otherwise.
void SetDatabaseStrings(Datasets &datasets, const InstallRoot &root, const QString &serverAddress);

// Connects Logon, then LogonP. When that fails and a server address is in
// use: the message " Erro ao Conectar servidor..." with the database, the
// address and the server's reason on a second line (also logged), the close
// handler, then Logon by its local path. Finally LogonP, which has no
// fallback. Failures of the last two steps raise DatabaseError; a failed
// fallback names the server's reason before its own.
void ConnectDatabases(Datasets &datasets, const InstallRoot &root, const QString &serverAddress, Prompts &prompts,
                      const std::function<void()> &closeHandler);

} // namespace vantro
