#pragma once
// What the installation check found, one line each: OK, a warning (the
// program runs, something works less well) or a fault (it would not run,
// or would send orders where nobody expects them). Each line says what to do.
#include "config/install_root.h"
#include "print/print_system.h"

#include <QProcessEnvironment>
#include <QString>

#include <vector>

namespace vantro {

struct Finding {
    enum class Level { Ok, Warning, Fault };
    Level level = Level::Ok;
    QString text;

    QString Line() const; // "OK: ...", "AVISO: ...", "ERRO: ..."
};

class Findings {
public:
    void Ok(const QString &text) { list_.push_back({Finding::Level::Ok, text}); }
    void Warn(const QString &text) { list_.push_back({Finding::Level::Warning, text}); }
    void Fault(const QString &text) { list_.push_back({Finding::Level::Fault, text}); }
    const std::vector<Finding> &List() const { return list_; }
    bool HasFault() const;

private:
    std::vector<Finding> list_;
};

// The areas of the check, in the order they run. Each reads what the program
// would and changes nothing.
// The folders and the user the check runs as; false when there is no
// installation to look into.
bool CheckFolders(const InstallRoot &root, Findings &findings);
// The login, the server address, both databases with the server's own words.
void CheckDatabases(const InstallRoot &root, const QProcessEnvironment &environment, Findings &findings);
// ImpPalm.INI and ImpReserva.INI: every destination and backup, its printer
// installed and its state, its port path usable.
void CheckPrinters(const InstallRoot &root, const PrintSystem &printers, Findings &findings);
// The kitchen display's port and address, the phones' web server scripts.
void CheckWebAccess(const InstallRoot &root, Findings &findings);

// A secret file that exists must belong to the user the check runs as: only
// its owner may read it. False, with the fault noted, when it does not.
bool OwnedByThisUser(const QString &path, Findings &findings);
// The name of a user id, for the lines above.
QString UserName(uint id);

} // namespace vantro
