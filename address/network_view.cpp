/*
 * Builds a NetworkView snapshot from three sources. Qt's interface list gives names, flags and
 * IPv4 addresses. The kernel routing table in /proc/net/route gives the default-route interfaces.
 * A getaddrinfo lookup gives the host name's address. ReadNetwork fills these in that order and
 * filters nothing beyond IPv4; choosing among them is left to the address chooser. A source that
 * fails leaves its part empty instead of raising an error.
 */
#include "address/network_view.h"

#include <QFile>
#include <QNetworkInterface>

#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantro {

namespace {

QString HostNameAddress()
{
    char host[256] = {};
    // Passing one byte less than the buffer keeps the zeroed last byte as a terminator, even when
    // the name is truncated.
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0)
        return {};
    // From here on the list is freed on every return path.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    QString address;
    // Each readable entry overwrites the one before, so the last IPv4 address in the list is the
    // one returned.
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        // The hints ask only for AF_INET, so each ai_addr is a sockaddr_in.
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    return address;
}

// The kernel's IPv4 routing table: a default route has destination and mask
// 0 and is up (flag 1); the lower its metric, the sooner it is taken.
QStringList DefaultRoutes()
{
    QFile table(QStringLiteral("/proc/net/route"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QList<std::pair<qlonglong, QString>> routes;
    // Reads at most 1 MiB. The first line is the column header, which mid(1) skips.
    const QList<QByteArray> lines = table.read(1 << 20).split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        // simplified collapses the whitespace between columns, giving one field per column: 0 is
        // the interface, 1 the destination, 3 the flags in hex, 6 the metric and 7 the mask.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[1] != "00000000" || fields[7] != "00000000"
            || !(fields[3].toInt(nullptr, 16) & 1))
            continue;
        routes.append({fields[6].toLongLong(), QString::fromLatin1(fields[0])});
    }
    // A stable sort keeps table order among routes with equal metrics.
    std::stable_sort(routes.begin(), routes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    // An interface with several default routes is listed once, at its lowest metric.
    for (const auto &route : routes)
        if (!names.contains(route.second))
            names << route.second;
    return names;
}

} // namespace

NetworkView ReadNetwork()
{
    NetworkView view;
    for (const QNetworkInterface &found : QNetworkInterface::allInterfaces()) {
        NetworkView::Interface entry;
        entry.name = found.name();
        // testFlags requires both IsUp and IsRunning, not just one of them.
        entry.up = found.flags().testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning);
        entry.loopback = found.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &address : found.addressEntries())
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol)
                entry.addresses << address.ip().toString();
        view.interfaces << entry;
    }
    view.defaultRoutes = DefaultRoutes();
    view.hostNameAddress = HostNameAddress();
    return view;
}

} // namespace vantro
