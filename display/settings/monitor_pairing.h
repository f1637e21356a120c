#pragma once
// The kitchen display's pairing code: a screen that opened
// /parear?codigo=CODE holds it in a cookie. It lives in
// ROOT/monitor-pairing.conf, made at first start readable by its owner only,
// and refused, like the database login file, when others may read it.
#include "config/install_root.h"

#include <stdexcept>

namespace vantro {

class PairingFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString PairingCodePath(const InstallRoot &root);
// The code in the file; a new one when there is no file. Throws
// PairingFileError for a file others may read, or that cannot be read or written.
QString LoadPairingCode(const InstallRoot &root);
// A new random code replaces the file's: every paired screen must pair again.
QString RenewPairingCode(const InstallRoot &root);

} // namespace vantro
