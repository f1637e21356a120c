#pragma once
// Whether a database server's address answers at all, asked before the client
// library attaches. The client's connect time-out bounds a server that takes
// the connection and stays silent, not a host that never answers it: there
// the system's connect retries last minutes.
#include <QString>

namespace vantro {

// Raises ServerUnreachable when the server of a database string
// ("HOST/PORT:PATH", "HOST:PATH") refuses the connection or does not answer
// within timeoutSeconds; nothing for a local path or an address form left to
// the client library. An address found silent is not asked again for
// timeoutSeconds: attaches to it meanwhile fail at once, so a sequence of
// attaches to a dead address waits once, not once each.
void ProbeServer(const QString &database, int timeoutSeconds);

// A database string that names no server: a plain path ("/x/y.fdb",
// "C:\x\y.fdb", "y.fdb"), which the client library would open in-process.
bool IsLocalPath(const QString &database);

// The loopback address of a Firebird server on this machine at the port the
// client library uses when a string names none (RemoteServicePort or
// RemoteServiceName of its firebird.conf, else 3050), and whether something
// listens there; asked with a bounded wait.
struct LocalServer {
    QString address; // "127.0.0.1/3050"
    bool listening = false;
};
LocalServer ProbeLocalServer(int timeoutSeconds);

} // namespace vantro
