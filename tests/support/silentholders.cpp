#include "tests/support/silentholders.h"

#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Bounds of one run, whatever the test does.
constexpr int kMaxRunSeconds = 90;
constexpr int kMaxConnections = 200000;
// A holder connects again at once, but not more often than this.
constexpr auto kReconnectGap = std::chrono::milliseconds(20);

// Addresses a group holds before the next group's are taken.
constexpr int kAddressesPerGroup = 250;

int connectFrom(quint8 group, int address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof(one));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(loopbackPeerAddress(group, address));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof(from)) != 0
        || (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectFromSubnet(const QString &prefix, int address, quint16 port)
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof(one));
    // The subnet is routed here but no address of it is set on a device.
    ::setsockopt(fd, IPPROTO_IP, IP_FREEBIND, &one, sizeof(one));
    sockaddr_in6 from{};
    from.sin6_family = AF_INET6;
    const QByteArray text = (prefix + QString::number(address, 16)).toLatin1();
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    to.sin6_addr = in6addr_loopback;
    if (::inet_pton(AF_INET6, text.constData(), &from.sin6_addr) != 1
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof(from)) != 0
        || (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

quint32 loopbackPeerAddress(quint8 group, int address)
{
    const quint32 inGroup = quint32(address - 1) % kAddressesPerGroup + 1;
    const quint32 subnet = (quint32(group) + quint32(address - 1) / kAddressesPerGroup) & 0xff;
    return 0x7f000000u | (subnet << 8) | inGroup;
}

SilentHolders::SilentHolders(quint16 port, const QString &ipv6Prefix, int addresses, int holders, bool reconnect)
    : m_port(port),
      m_ipv6Prefix(ipv6Prefix),
      m_addresses(addresses),
      m_holders(holders),
      m_reconnect(reconnect),
      m_thread([this] { run(); })
{
}

SilentHolders::SilentHolders(quint16 port, quint8 group, int addresses, int holders, bool reconnect)
    : m_port(port),
      m_group(group),
      m_addresses(addresses),
      m_holders(holders),
      m_reconnect(reconnect),
      m_thread([this] { run(); })
{
}

SilentHolders::~SilentHolders()
{
    stop();
}

void SilentHolders::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SilentHolders::run()
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds(static_cast<size_t>(m_holders));
    std::vector<Clock::time_point> made(fds.size());
    const auto address = [this](size_t i) { return int(i) % m_addresses + 1; };
    const auto open = [&](size_t i) {
        const bool more = m_connections.load() < kMaxConnections;
        fds[i].fd = !more                      ? -1
            : m_ipv6Prefix.isEmpty() ? connectFrom(m_group, address(i), m_port)
                                     : connectFromSubnet(m_ipv6Prefix, address(i), m_port);
        fds[i].events = POLLIN;
        made[i] = Clock::now();
        if (fds[i].fd >= 0) {
            ++m_connections;
            ++m_open;
        }
    };
    // Made in order, so that the server takes them oldest first.
    for (size_t i = 0; i < fds.size(); ++i) {
        open(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto end = Clock::now() + std::chrono::seconds(kMaxRunSeconds);
    while (!m_stop && Clock::now() < end) {
        ::poll(fds.data(), nfds_t(fds.size()), 10);
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0) {
                if (m_reconnect && Clock::now() - made[i] >= kReconnectGap)
                    open(i);
                continue;
            }
            if (!fds[i].revents)
                continue;
            char byte = 0;
            if ((fds[i].revents & POLLIN) && ::recv(fds[i].fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue; // a greeting; it stays silent
            ::close(fds[i].fd);
            fds[i].fd = -1;
            fds[i].revents = 0;
            --m_open;
            if (m_reconnect && Clock::now() - made[i] >= kReconnectGap)
                open(i);
        }
    }
    for (pollfd &p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    m_open = 0;
}

} // namespace testsupport
