#pragma once
// The address under which phones reach the web application.
#include <QString>

namespace vantro {

// This computer's IPv4 address in dotted decimal form: the last one the
// host-name lookup lists. Empty when it cannot be found.
QString LocalAddress();

// For an effective port (see EffectivePort): ":" and the port follow the
// address unless the port is exactly "80", so "080" keeps its colon.
QString ServerAddressLabel(const QString &port); // "IP Servidor: 192.168.0.10:8080"
QString ServerUrl(const QString &port);          // "http://192.168.0.10:8080"

} // namespace vantro
