#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

// The loopback address (host order) of a peer `address` (from 1) of a group:
// 127.0.<group>.<n>, n from 1 to 250, then on in the groups above.
quint32 loopbackPeerAddress(quint8 group, int address);

// TCP connections that never send a byte, each from a loopback address of
// its own group (127.0.<group>.<n>, n from 1 to 250, then on in the groups
// above), on a thread of their own.
// When reconnecting, a holder whose connection ends connects again at once
// (at most every 20 ms),
// as a hostile peer would; the holders stop after a bounded time and count.
class SilentHolders
{
public:
    SilentHolders(quint16 port, quint8 group, int addresses, int holders, bool reconnect);
    // The same from addresses of one IPv6 /64 (the prefix, e.g. "fd6a:1::", then
    // 1, 2, ...) to [::1]: one host that holds many addresses of its network.
    // The prefix must route to this machine (a local route), as in a private
    // network namespace.
    SilentHolders(quint16 port, const QString &ipv6Prefix, int addresses, int holders, bool reconnect);
    ~SilentHolders();

    void stop();
    // Connections made so far, and how many are open now.
    int connections() const { return m_connections.load(); }
    int open() const { return m_open.load(); }

private:
    void run();

    quint16 m_port;
    quint8 m_group = 0;
    QString m_ipv6Prefix;
    int m_addresses;
    int m_holders;
    bool m_reconnect;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_open{0};
    std::thread m_thread;
};

} // namespace testsupport
