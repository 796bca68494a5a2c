#pragma once

#include "studio/guests/rtc/rtccall.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rtc {
class Certificate;
}

// The one UDP socket every guest call shares, and the thread that reads it:
// STUN, DTLS and SRTP datagrams are told apart by their first byte and
// handed to the call named by the STUN user name or known by the sender's
// address.
class RtcHost
{
public:
    RtcHost();
    ~RtcHost();
    RtcHost(const RtcHost &) = delete;
    RtcHost &operator=(const RtcHost &) = delete;

    // address: "0.0.0.0", "::" or one of the machine's addresses; port 0
    // lets the system choose. Makes the DTLS certificate on first start.
    bool start(const QString &address, int port, QString *why);
    // Ends the thread and every call. Not from a call's callback (they run
    // on the thread this joins).
    void stop();
    bool isRunning() const;
    int port() const;

    // Host candidates of the answers. Empty (the default): the bound
    // address, or every non-loopback address of the machine for a wildcard
    // (loopback when there is no other).
    void setCandidateAddresses(std::vector<std::string> addresses);

    // A new call, empty when the host is not running.
    std::shared_ptr<RtcCall> createCall();

    // The clock (steady nanoseconds) that the calls' time-outs for missing
    // connectivity and consent checks run on; the steady clock by default.
    // Set before start.
    void setClock(std::function<int64_t()> nanoseconds);

    // "sha-256 ..." of the certificate the calls show.
    std::string fingerprint() const;

private:
    void run();
    struct Private;
    std::unique_ptr<Private> d;
};
