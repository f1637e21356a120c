#pragma once
// The two connections, with the named statements that start-up, the
// settings and the schema upgrade share; the relay's phases make their own.
// The window (or the service) holds one set, the relay worker its own on
// the relay's thread: a connection serves one thread.
#include "db/connection.h"
#include "db/query.h"
#include "db/table.h"

namespace vantro {

struct Datasets {
    // The company query has its text from the start: a start-up that stops
    // before setting it still reads the company afterwards, instead of
    // running an empty statement.
    Datasets() { Empresa.SetSql(QStringLiteral("select * from empresa")); }

    Connection Logon{QStringLiteral("Logon")};   // main database
    Connection LogonP{QStringLiteral("LogonP")}; // handheld database

    // Main database.
    Query Empresa{Logon, Autocommit, QStringLiteral("Empresa")};
    Query mainStatement{Logon, Autocommit, QStringLiteral("Atualiza")};
    Query mainSchemaChange{Logon, Autocommit, QStringLiteral("Atualiza3")};

    // Handheld database.
    Query handheldLookup{LogonP, Autocommit, QStringLiteral("erro2")};
    Query handheldStatement{LogonP, Autocommit, QStringLiteral("erro")};
    Query permissionsQuery{LogonP, Autocommit, QStringLiteral("QAbrir")};
    Table Fechar{LogonP, QStringLiteral("Fechar"), QStringLiteral("FECHAR")};
    Table Promocao{LogonP, QStringLiteral("Promocao"), QStringLiteral("PROMOCAO")};
};

} // namespace vantro
