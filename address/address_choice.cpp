/*
 * Picks the IPv4 address that other machines on the LAN should use to reach this one, from an
 * override line and a snapshot of the network. Candidates builds an ordered list of usable
 * addresses, with those on default-route interfaces first, filtered by Reachable. ChooseAddress
 * tries four things in order: the override, a candidate matching the host-name lookup, the first
 * candidate, and finally the bare host-name address marked unreachable. A rejected override is
 * carried into every later reason through passedOver.
 */
#include "address/address_choice.h"

#include <QHostAddress>

namespace vantro {

namespace {

// Loopback and link-local (169.254/16, a network nobody configured) reach no tablet.
bool Reachable(const QString &text)
{
    const QHostAddress address(text);
    // A string that does not parse gives a non-IPv4 protocol, so text that is not an address fails
    // here as well.
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal();
}

struct Candidate {
    QString address;
    QString interface;
    bool defaultRoute = false;
};

QList<Candidate> Candidates(const NetworkView &network)
{
    QList<Candidate> routed;
    QList<Candidate> others;
    // The loop runs over the routes first, so routed candidates keep route order. With routes
    // [wlan0, eth0], wlan0's addresses come before eth0's, whatever order the interfaces are
    // listed in.
    for (const QString &route : network.defaultRoutes)
        for (const NetworkView::Interface &interface : network.interfaces)
            if (interface.name == route && interface.up && !interface.loopback)
                for (const QString &address : interface.addresses)
                    if (Reachable(address))
                        routed.append({address, interface.name, true});
    for (const NetworkView::Interface &interface : network.interfaces)
        if (!network.defaultRoutes.contains(interface.name) && interface.up && !interface.loopback)
            for (const QString &address : interface.addresses)
                if (Reachable(address))
                    others.append({address, interface.name, false});
    return routed + others;
}

} // namespace

AddressChoice ChooseAddress(const QString &overrideLine, const NetworkView &network)
{
    const QString wanted = overrideLine.trimmed();
    QString passedOver;
    if (!wanted.isEmpty()) {
        const QHostAddress address(wanted);
        // Only text that QHostAddress prints back unchanged is accepted. A form it parses but
        // writes differently is passed over, and the reason records that.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == wanted)
            return {wanted, QStringLiteral("a linha de endereço de PortaMonitor.ini"), true};
        // left(40) limits how much of a bad line reaches the log.
        passedOver = QStringLiteral(" (a linha de endereço de PortaMonitor.ini, \"%1\", não é um endereço IPv4)")
                         .arg(wanted.left(40));
    }
    const QList<Candidate> candidates = Candidates(network);
    // The host-name address wins only if it is also a candidate. A lookup answer on loopback, or
    // on no up interface, falls through to the first candidate.
    for (const Candidate &candidate : candidates)
        if (candidate.address == network.hostNameAddress)
            return {candidate.address,
                    QStringLiteral("o nome da máquina, na interface %1").arg(candidate.interface) + passedOver, true};
    if (!candidates.isEmpty()) {
        const Candidate &first = candidates.first();
        return {first.address,
                QStringLiteral("interface %1%2")
                        .arg(first.interface, first.defaultRoute ? QStringLiteral(", a da rota padrão") : QString())
                    + passedOver,
                true};
    }
    // hostNameAddress may be empty here if the lookup found nothing; reachable false lets the
    // caller warn instead of informing.
    return {network.hostNameAddress,
            QStringLiteral("nenhuma interface de rede ativa além da local: telas e celulares não alcançam esta "
                           "máquina - ligue-a à rede do restaurante")
                + passedOver,
            false};
}

} // namespace vantro
