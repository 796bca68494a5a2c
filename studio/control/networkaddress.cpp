#include "studio/control/networkaddress.h"

#include <QHostAddress>

bool isPrivateNetworkAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also unwraps IPv4-mapped IPv6
    if (isV4) {
        for (const auto &[net, bits] :
             {std::pair{0x7f000000u, 8}, {0x0a000000u, 8}, {0xac100000u, 12}, {0xc0a80000u, 16}, {0xa9fe0000u, 16}})
            if ((v4 >> (32 - bits)) == (net >> (32 - bits)))
                return true;
        return false;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    if (address.isLoopback())
        return true;
    const Q_IPV6ADDR a = address.toIPv6Address();
    return (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) || (a[0] & 0xfe) == 0xfc;
}
