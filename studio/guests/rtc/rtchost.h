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
    // address, or for a wildcard the machine's addresses when each call is
    // made (see setAddressLister). Set before start.
    void setCandidateAddresses(std::vector<std::string> addresses);
    // Where a wildcard host finds the machine's addresses for each new call
    // (v6: IPv6 ones too); by default every non-loopback address of the
    // interfaces that are up, loopback when there is no other. Set before start.
    void setAddressLister(std::function<std::vector<std::string>(bool v6)> lister);

    // A new call, empty when the host is not running. A wildcard host offers
    // the preferred addresses (the one the guest's link names) first, then
    // the machine's addresses of this moment: a network that came up after
    // start is offered too.
    std::shared_ptr<RtcCall> createCall(const std::vector<std::string> &preferred = {});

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
