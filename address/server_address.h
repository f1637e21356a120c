#pragma once
// The address under which phones reach the web application and screens the
// kitchen display: this machine's address on the restaurant's network
// (address_choice.h), with the override of line 6 of ROOT/bares/PortaMonitor.ini.
#include "address/address_choice.h"
#include "config/install_root.h"

#include <QString>

namespace vantro {

// The line of PortaMonitor.ini (from 0) that overrides the chosen address.
inline constexpr int kAddressOverrideLine = 6;

// The choice as things stand; logged when it differs from the last one
// logged, so once for a run whose network stays as it is.
AddressChoice ChooseLocalAddress(const InstallRoot &root);
// Its address in dotted decimal form; empty when none can be found.
QString LocalAddress(const InstallRoot &root);

// For an effective port (see EffectivePort): ":" and the port follow the
// address unless the port is exactly "80", so "080" keeps its colon.
QString ServerAddressLabel(const InstallRoot &root, const QString &port); // "IP Servidor: 192.168.0.10:8080"
QString ServerUrl(const InstallRoot &root, const QString &port);          // "http://192.168.0.10:8080"

} // namespace vantro
