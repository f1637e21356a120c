#pragma once
// The two connections and the named datasets that carry each statement. The
// window (or the service) holds one set for start-up and the settings, the
// relay worker its own on the relay's thread: a connection serves one thread.
#include "db/connection.h"
#include "db/mem_table.h"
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
    Query Empresa{Logon, QStringLiteral("Empresa")};
    Query mainStatement{Logon, QStringLiteral("Atualiza")};
    Query mainSchemaChange{Logon, QStringLiteral("Atualiza3")};
    Query TabMesa{Logon, QStringLiteral("TabMesa")};
    Query Vendedor{Logon, QStringLiteral("Vendedor")};
    Query CabMesa{Logon, QStringLiteral("CabMesa")};
    Query MesaItem{Logon, QStringLiteral("MesaItem")};

    // Handheld database.
    Query MesaPalm{LogonP, QStringLiteral("MesaPalm")};
    Query Complemento{LogonP, QStringLiteral("Complemento")};
    Query handheldLookup{LogonP, QStringLiteral("erro2")};
    Query handheldStatement{LogonP, QStringLiteral("erro")};
    Query permissionsQuery{LogonP, QStringLiteral("QAbrir")};
    Table Fechar{LogonP, QStringLiteral("Fechar"), QStringLiteral("FECHAR")};
    Table Promocao{LogonP, QStringLiteral("Promocao"), QStringLiteral("PROMOCAO")};

    MemTable TabJunta;
};

} // namespace vantro
