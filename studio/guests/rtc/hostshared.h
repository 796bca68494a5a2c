#pragma once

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
    std::vector<std::string> candidates;
    int port = 0;
    std::function<int64_t()> clock; // steady nanoseconds of the time-outs; the steady clock when empty

    std::mutex lock; // the three tables
    std::map<std::string, std::weak_ptr<RtcCall>> byUfrag;
    std::map<std::string, std::weak_ptr<RtcCall>> byAddress;
    std::vector<std::weak_ptr<RtcCall>> calls;

    ~HostShared();
    int64_t now() const;
    void send(const uint8_t *data, size_t size, const sockaddr_storage &to) const;
    void forget(const RtcCall *call);
};

std::string addressKey(const sockaddr_storage &address);
std::string addressText(const sockaddr_storage &address); // the IP alone

} // namespace rtc
