#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/socket.h>

class RtcCall;

namespace rtc {

class Certificate;

// What the host and its calls share: the socket, the certificate and the
// tables that route datagrams to calls. Calls keep it alive, so a call that
// outlives its host still closes cleanly.
struct HostShared
{
    int fd = -1;
    std::shared_ptr<Certificate> certificate;
    int port = 0;
    std::function<int64_t()> clock; // steady nanoseconds of the time-outs; the steady clock when empty
    // Bound to every address: each peer is answered from the address it
    // wrote to, as ICE needs, which the system would not choose by itself
    // for a peer on another of the machine's networks.
    bool wildcard = false;
    mutable std::mutex localLock;
    std::map<std::array<uint8_t, 18>, sockaddr_storage> localFor; // by peer

    std::mutex lock; // the three tables
    std::map<std::string, std::weak_ptr<RtcCall>> byUfrag;
    std::map<std::string, std::weak_ptr<RtcCall>> byAddress;
    std::vector<std::weak_ptr<RtcCall>> calls;

    ~HostShared();
    int64_t now() const;
    void send(const uint8_t *data, size_t size, const sockaddr_storage &to) const;
    void forget(const RtcCall *call);
    // A datagram from the peer came to this address of the machine.
    void noteLocal(const sockaddr_storage &peer, const sockaddr_storage &local);
};

std::string addressKey(const sockaddr_storage &address);
std::string addressText(const sockaddr_storage &address); // the IP alone

} // namespace rtc
