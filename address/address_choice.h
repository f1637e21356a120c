#pragma once
// Which of this machine's addresses the kitchen's screens and the waiters'
// phones reach it at. The host-name lookup alone is no guide: Debian maps
// the host name to 127.0.1.1, which a tablet cannot reach. So:
//   1. the override line, when it holds an IPv4 address (machines on
//      several networks: the restaurant's is named there);
//   2. the host-name lookup's address, when an up interface of this machine
//      has it (a host name mapped to the LAN address on purpose);
//   3. the first address of the up, non-loopback interfaces, those of the
//      default routes first (the network the machine reaches others on);
//   4. with none of these, the host-name lookup's answer, as it is.
#include "address/network_view.h"

namespace vantro {

struct AddressChoice {
    QString address;
    QString reason;         // why this one, for the log
    bool reachable = false; // false when no other machine can reach it (rule 4)
    bool operator==(const AddressChoice &other) const = default;
};

// overrideLine: the override as read (trimmed here); an unusable one is
// passed over, and reason says so.
AddressChoice ChooseAddress(const QString &overrideLine, const NetworkView &network);

} // namespace vantro
