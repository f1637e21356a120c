#include "address/server_address.h"

#include <arpa/inet.h>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantro {
namespace {

QString WithPort(const QString &address, const QString &port)
{
    return port == QLatin1String("80") ? address : address + QLatin1Char(':') + port;
}

} // namespace

QString LocalAddress()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};

    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);

    QString address;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    return address;
}

QString ServerAddressLabel(const QString &port)
{
    return WithPort(QStringLiteral("IP Servidor: ") + LocalAddress(), port);
}

QString ServerUrl(const QString &port)
{
    return WithPort(QStringLiteral("http://") + LocalAddress(), port);
}

} // namespace vantro
