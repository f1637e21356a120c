#pragma once
// The web server's own configuration file, ROOT/webserver/apache/conf/httpd.conf.
// Only its port and server-name lines are rewritten; every other line keeps
// its bytes.
#include "config/install_root.h"
#include "config/platform.h"

#include <QString>
#include <QStringList>

namespace vantro {

QString ServerConfigPath(const InstallRoot &root);

// The lines with every port line ("Port ...") and server-name line
// ("ServerName...") replaced for the port; matched on the trimmed line, case
// sensitive, so comments and other spellings stay.
QStringList WithServerPort(const QStringList &lines, const QString &port);

// Rewrites the configuration file for the port after copying it to
// httpd.conf.bak. A missing file is reported through prompts and nothing is
// written; a file that cannot be read or written throws FileError.
void WriteServerPort(const InstallRoot &root, const QString &port, Prompts &prompts);

} // namespace vantro
