#pragma once
// What this machine's network looks like to the address chooser: its
// interfaces with their IPv4 addresses, the interfaces of its default routes
// and what its host name resolves to.
#include <QList>
#include <QString>
#include <QStringList>

namespace vantro {

struct NetworkView {
    struct Interface {
        QString name;
        QStringList addresses; // IPv4, dotted decimal
        bool up = false;       // up and running (a carrier)
        bool loopback = false;
    };
    QList<Interface> interfaces;
    QStringList defaultRoutes; // interface names, lowest metric first
    QString hostNameAddress;   // the last IPv4 address the host-name lookup lists; empty when none
};

// This machine's network now, in the network namespace of the process.
NetworkView ReadNetwork();

} // namespace vantro
