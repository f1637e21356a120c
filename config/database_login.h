#pragma once
// Who the program logs in to the Firebird server as. Every installation has
// its own SYSDBA password, so the built-in login is only the default:
//
//   1. ISC_USER / ISC_PASSWORD in the environment (Firebird's own convention);
//   2. ROOT/database-login.conf, lines "ISC_USER=NAME" and "ISC_PASSWORD=SECRET"
//      ('#' starts a comment), readable by its owner only;
//   3. SYSDBA / qelvorint.
//
// User and password are looked up separately: each comes from the first
// source above that sets it.
#include "config/install_root.h"

#include <QProcessEnvironment>
#include <QString>
#include <stdexcept>

namespace vantro {

struct DatabaseLogin {
    QString user;
    QString password;
};

// A login file that others may read or write, or that cannot be read or
// parsed; the message says which file and what to do.
class LoginFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString DatabaseLoginPath(const InstallRoot &root);

// Throws LoginFileError for a login file that exists but must not be used.
DatabaseLogin LoadDatabaseLogin(const InstallRoot &root,
                                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace vantro
