/*
 * Runs the one UDP socket that the calls share. start() binds it and launches a network thread,
 * whose loop in run() sorts each datagram to a call, by the name in a connectivity check or else
 * by the sender's address, and ticks the live calls about every 10 ms. createCall() gives a call
 * its addresses to offer and lists it in HostShared, which the thread and the calls use together.
 * The call tables there hold weak references under one lock, and the addresses that replies leave
 * from have a lock of their own. stop() joins the thread before it closes the calls, so the two
 * never work on a call at once.
 */
#include "studio/guests/rtc/rtchost.h"

#include "common/lateturns.h"
#include "studio/guests/rtc/dtlstransport.h"
#include "studio/guests/rtc/hostshared.h"
#include "studio/guests/rtc/stun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace rtc {

namespace {

// Both the longest wait in poll() and the spacing of ticks, so a request to stop is normally seen
// within about 10 ms.
constexpr int kPollMs = 10;
constexpr size_t kDatagram = 2048;

// Takes numeric addresses only, no host names. IPv4 is tried first; for IPv6 the brackets are
// optional, so "[2001:db8::7]" and "2001:db8::7" give the same result. The structure is cleared
// first, so the fields not set here, such as the IPv6 scope, are zero.
bool parseAddress(const std::string &text, int port, sockaddr_storage *out)
{
    std::memset(out, 0, sizeof *out);
    auto *in = reinterpret_cast<sockaddr_in *>(out);
    auto *in6 = reinterpret_cast<sockaddr_in6 *>(out);
    if (inet_pton(AF_INET, text.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(uint16_t(port));
        return true;
    }
    std::string bare = text;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    if (inet_pton(AF_INET6, bare.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(uint16_t(port));
        return true;
    }
    return false;
}

// The socket calls want the length of the address family in use, not that of the larger
// sockaddr_storage.
socklen_t lengthOf(const sockaddr_storage &a)
{
    return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// A peer's address and port without allocating: IPv4 as IPv4-mapped IPv6.
std::array<uint8_t, 18> peerKey(const sockaddr_storage &a)
{
    std::array<uint8_t, 18> key{};
    if (a.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&a);
        std::memcpy(key.data(), &in6->sin6_addr, 16);
        std::memcpy(key.data() + 16, &in6->sin6_port, 2);
    } else {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&a);
        key[10] = key[11] = 0xff;
        std::memcpy(key.data() + 12, &in->sin_addr, 4);
        std::memcpy(key.data() + 16, &in->sin_port, 2);
    }
    return key;
}

// The machine's address a received datagram was sent to, from its
// IP_PKTINFO or IPV6_PKTINFO; an empty family when it carried none.
sockaddr_storage destinationOf(msghdr &message)
{
    // A socket serving both families can have both options on; should a datagram carry both kinds
    // of message, the later one decides.
    sockaddr_storage local{};
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            auto *in = reinterpret_cast<sockaddr_in *>(&local);
            in->sin_family = AF_INET;
            in->sin_addr = info.ipi_addr;
        } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&local);
            in6->sin6_family = AF_INET6;
            in6->sin6_addr = info.ipi6_addr;
        }
    }
    return local;
}

std::vector<std::string> machineAddresses(bool v6)
{
    std::vector<std::string> found;
    std::vector<std::string> loopback;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        // getifaddrs() may report an interface without an address, so the pointer is tested before
        // its family is read.
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP))
            continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && !(v6 && family == AF_INET6))
            continue;
        sockaddr_storage a{};
        std::memcpy(&a, i->ifa_addr, family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        // A link-local address means something only together with an interface, which the plain
        // text made below does not carry.
        if (family == AF_INET6 && IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<sockaddr_in6 *>(&a)->sin6_addr))
            continue;
        const std::string text = addressText(a);
        if (std::find(found.begin(), found.end(), text) != found.end())
            continue;
        ((i->ifa_flags & IFF_LOOPBACK) ? loopback : found).push_back(text);
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

// The host's calls that are still kept by someone.
std::vector<std::shared_ptr<RtcCall>> liveCalls(HostShared &shared)
{
    // Strong references are collected under the lock and used after it is released. The callers
    // can then run a call's methods, or drop its last reference, without holding the lock that the
    // call's destructor needs.
    std::vector<std::shared_ptr<RtcCall>> calls;
    std::lock_guard<std::mutex> g(shared.lock);
    for (const auto &w : shared.calls)
        if (auto c = w.lock())
            calls.push_back(std::move(c));
    return calls;
}

} // namespace

std::string addressText(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            inet_ntop(AF_INET, in6->sin6_addr.s6_addr + 12, text, sizeof text);
            return text;
        }
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&address)->sin_addr, text, sizeof text);
    }
    return text;
}

std::string candidateList(const std::vector<std::string> &addresses, int port)
{
    std::string out;
    for (const std::string &a : addresses) {
        if (!out.empty())
            out += ", ";
        // A colon in the address marks it as IPv6, and the brackets keep its own colons apart from
        // the one before the port.
        out += (a.find(':') != std::string::npos ? "[" + a + "]" : a) + ":" + std::to_string(port);
    }
    return out;
}

std::string addressKey(const sockaddr_storage &address)
{
    const uint16_t port = address.ss_family == AF_INET6
        ? ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port)
        : ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    return addressText(address) + "|" + std::to_string(port);
}

// The socket belongs to this object and closes with the last reference to it, which may be later
// than RtcHost::stop().
HostShared::~HostShared()
{
    if (fd >= 0)
        ::close(fd);
}

// The clock for the calls' time-outs, in nanoseconds. A clock that was set replaces the steady
// one, so its values must not be mixed with steady clock readings.
int64_t HostShared::now() const
{
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sends without waiting and reports no result: a datagram that the socket cannot take now is
// dropped, as UDP allows. On a wildcard socket the reply leaves from the address the guest wrote
// to. Otherwise a machine with several addresses could answer from another one, and the guest
// would not match the answer to its check.
void HostShared::send(const uint8_t *data, size_t size, const sockaddr_storage &to) const
{
    if (fd < 0 || to.ss_family == 0)
        return;
    sockaddr_storage local{};
    if (wildcard) {
        // Only the lookup is under the lock; the address is copied out so that the system call
        // runs without it.
        std::lock_guard<std::mutex> g(localLock);
        if (auto it = localFor.find(peerKey(to)); it != localFor.end())
            local = it->second;
    }
    // With no address noted for this peer, or a socket bound to one address, the system picks the
    // source.
    if (local.ss_family == 0) {
        ::sendto(fd, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to), lengthOf(to));
        return;
    }
    iovec part{const_cast<uint8_t *>(data), size};
    // Sized for the larger in6_pktinfo, so it holds either kind; the length actually used is set
    // in the lambda below.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_storage *>(&to);
    message.msg_namelen = lengthOf(to);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    auto source = [&](int level, int type, const void *info, size_t length) {
        cmsghdr *c = reinterpret_cast<cmsghdr *>(control);
        c->cmsg_level = level;
        c->cmsg_type = type;
        c->cmsg_len = CMSG_LEN(length);
        std::memcpy(CMSG_DATA(c), info, length);
        message.msg_controllen = CMSG_SPACE(length);
    };
    if (local.ss_family == AF_INET) {
        in_pktinfo info{};
        // When sending, ipi_spec_dst names the source address. The interface index stays zero,
        // which leaves the choice of interface to routing.
        info.ipi_spec_dst = reinterpret_cast<const sockaddr_in *>(&local)->sin_addr;
        source(IPPROTO_IP, IP_PKTINFO, &info, sizeof info);
    } else {
        in6_pktinfo info{};
        info.ipi6_addr = reinterpret_cast<const sockaddr_in6 *>(&local)->sin6_addr;
        source(IPPROTO_IPV6, IPV6_PKTINFO, &info, sizeof info);
    }
    ::sendmsg(fd, &message, MSG_DONTWAIT);
}

// Remembers which of the machine's addresses a peer last wrote to, for send(). A known peer's
// entry is overwritten, so a guest that changes to another address of the studio is answered from
// there.
void HostShared::noteLocal(const sockaddr_storage &peer, const sockaddr_storage &local)
{
    constexpr size_t kMaxPeers = 4096; // a flood of strangers cannot grow it for good
    std::lock_guard<std::mutex> g(localLock);
    auto [it, added] = localFor.try_emplace(peerKey(peer), local);
    // The 4097th peer empties the table and stays as its only entry. The others are noted again
    // with their next datagram; until then send() lets the system choose their source address.
    if (added && localFor.size() > kMaxPeers) {
        localFor.clear();
        localFor.emplace(peerKey(peer), local);
    } else if (!added) {
        it->second = local;
    }
}

// Sweeps every expired reference out of the three tables, whichever call is going, so the argument
// is not needed.
void HostShared::forget(const RtcCall *)
{
    std::lock_guard<std::mutex> g(lock);
    // The call is being destroyed, so its references have expired. Only
    // expired() is asked: a lock() here could end another call's life under
    // this lock, and its destructor takes the lock again.
    auto gone = [](const std::weak_ptr<RtcCall> &w) { return w.expired(); };
    for (auto *table : {&byUfrag, &byAddress}) {
        for (auto it = table->begin(); it != table->end();)
            it = gone(it->second) ? table->erase(it) : std::next(it);
    }
    calls.erase(std::remove_if(calls.begin(), calls.end(), gone), calls.end());
}

} // namespace rtc

struct RtcHost::Private
{
    // Set from start() until stop(); a null pointer means there is no port and no call can be
    // created.
    std::shared_ptr<rtc::HostShared> shared;
    std::shared_ptr<rtc::Certificate> certificate;
    std::vector<std::string> candidates;
    std::function<std::vector<std::string>(bool v6)> lister = rtc::machineAddresses;
    std::string bound;    // the bound address; empty for a wildcard
    bool boundV6 = false; // a wildcard that serves IPv6 too
    std::function<int64_t()> clock;
    // Written by stop() and read by the network thread, hence atomic.
    std::atomic<bool> stopping{false};
    std::thread thread;
};

RtcHost::RtcHost()
    : d(std::make_unique<Private>())
{
}

RtcHost::~RtcHost()
{
    stop();
}

// Starting a running host succeeds at once and ignores the new address and port. On failure no
// thread runs and the reason goes to why, if given.
bool RtcHost::start(const QString &address, int port, QString *why)
{
    if (isRunning())
        return true;
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Made once and kept over stop() and a new start(), so the fingerprint stays the same for the
    // life of the host.
    if (!d->certificate) {
        QString reason;
        d->certificate = rtc::Certificate::generate("jorv-studio", &reason);
        if (!d->certificate)
            return failed(reason);
    }
    sockaddr_storage bind{};
    if (!rtc::parseAddress(address.toStdString(), port, &bind))
        return failed(QStringLiteral("bad address %1").arg(address));
    const int fd = ::socket(bind.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(QStringLiteral("port %1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(errno))));
    // This option must be set before bind(); afterwards the system refuses to change it.
    if (bind.ss_family == AF_INET6) {
        const int off = 0; // "::" serves IPv4 guests too
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    // 4 MiB each way, so that bursts can wait while the network thread is busy. The system may
    // grant less, which is accepted.
    const int buffer = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&bind), rtc::lengthOf(bind)) != 0) {
        // The error text is taken before close(), which may overwrite errno.
        const QString text = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return failed(QStringLiteral("port %1: %2").arg(port).arg(text));
    }
    // Asks the socket for its real port: for port 0 the system has chosen one, and this is the
    // number the candidates must carry.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);

    auto shared = std::make_shared<rtc::HostShared>();
    shared->fd = fd;
    shared->certificate = d->certificate;
    shared->clock = d->clock;
    shared->port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                               : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    // Compares the address as written back from its parsed form, so other spellings such as "[::]"
    // or "0:0:0:0:0:0:0:0" are recognised as the wildcard too.
    const std::string bindText = rtc::addressText(bind);
    const bool wildcard = bindText == "0.0.0.0" || bindText == "::";
    if (wildcard) {
        const int on = 1;
        // Asks for the destination address of each datagram, which destinationOf() reads. An IPv6
        // socket gets both options because it serves IPv4 guests as well.
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        if (bind.ss_family == AF_INET6)
            setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on);
    }
    shared->wildcard = wildcard;
    d->bound = wildcard ? std::string() : bindText;
    d->boundV6 = bind.ss_family == AF_INET6;
    // The shared state and the cleared flag must be in place before the thread starts, since run()
    // reads both at once.
    d->shared = std::move(shared);
    d->stopping = false;
    d->thread = std::thread([this] { run(); });
    return true;
}

// Does nothing when not running. It must not be called from a call's callback: those run on the
// network thread, which cannot join itself.
void RtcHost::stop()
{
    if (!d->thread.joinable())
        return;
    d->stopping = true;
    d->thread.join();
    // With the thread gone no datagram or tick can reach a call while it closes. The shared state
    // is released only after that.
    for (const auto &c : rtc::liveCalls(*d->shared))
        c->close();
    d->shared.reset();
}

bool RtcHost::isRunning() const
{
    return d->thread.joinable();
}

int RtcHost::port() const
{
    return d->shared ? d->shared->port : 0;
}

// Applies to calls created later; an empty list brings back the automatic choice in createCall().
void RtcHost::setCandidateAddresses(std::vector<std::string> addresses)
{
    d->candidates = std::move(addresses);
}

// An empty function restores the listing of the machine's own interfaces.
void RtcHost::setAddressLister(std::function<std::vector<std::string>(bool v6)> lister)
{
    d->lister = lister ? std::move(lister) : rtc::machineAddresses;
}

// Addresses set by hand win over everything, then a single bound address. Only a wildcard socket
// combines the preferred addresses, which come first, with the listed ones not already among them.
// Gives null when the host is not running.
std::shared_ptr<RtcCall> RtcHost::createCall(const std::vector<std::string> &preferred)
{
    if (!d->shared)
        return {};
    std::vector<std::string> candidates;
    if (!d->candidates.empty()) {
        candidates = d->candidates;
    } else if (!d->bound.empty()) {
        candidates = {d->bound}; // the socket hears no other address
    } else {
        candidates = preferred;
        for (std::string &a : d->lister(d->boundV6))
            if (std::find(candidates.begin(), candidates.end(), a) == candidates.end())
                candidates.push_back(std::move(a));
    }
    // The constructor is private, so make_shared cannot reach it. The host lists the call by weak
    // reference only: the caller has to keep the returned pointer.
    std::shared_ptr<RtcCall> call(new RtcCall(d->shared, std::move(candidates)));
    std::lock_guard<std::mutex> g(d->shared->lock);
    d->shared->calls.push_back(call);
    return call;
}

// Copied into the shared state by start(), so a clock set while running counts only from the next
// start.
void RtcHost::setClock(std::function<int64_t()> nanoseconds)
{
    d->clock = std::move(nanoseconds);
}

// Empty until the first start() has made the certificate.
std::string RtcHost::fingerprint() const
{
    return d->certificate ? d->certificate->fingerprint() : std::string();
}

void RtcHost::run()
{
    const std::shared_ptr<rtc::HostShared> shared = d->shared;
    std::vector<uint8_t> buf(rtc::kDatagram);
    auto nextTick = std::chrono::steady_clock::now();
    LateTurns turns{std::chrono::milliseconds(rtc::kPollMs)};
    // A first turn before the loop, so that the next one is measured from here.
    turns.turn(nextTick.time_since_epoch());
    while (!d->stopping) {
        pollfd p{shared->fd, POLLIN, 0};
        ::poll(&p, 1, rtc::kPollMs);
        // Measured on the steady clock, whatever clock the time-outs run on:
        // what was sent meanwhile waits in the socket (or was dropped there),
        // and the time away is no silence of the guests.
        if (const auto away = turns.turn(std::chrono::steady_clock::now().time_since_epoch());
            away > LateTurns::Duration::zero()) {
            // Comes before any datagram is read and before the tick, so a tick cannot count the
            // thread's own absence as a guest's silence.
            for (const auto &c : rtc::liveCalls(*shared))
                c->overlook(away.count());
        }
        // The limit makes sure that a steady stream of datagrams cannot hold off the ticks or the
        // check for stopping; what is left is read in the next turn.
        for (int burst = 0; burst < 256; ++burst) {
            sockaddr_storage from{};
            iovec part{buf.data(), buf.size()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(in6_pktinfo))];
            msghdr message{};
            // The message is set up anew each time because recvmsg() overwrites the name and
            // control lengths with what it received.
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(shared->fd, &message, 0);
            // The socket does not block, so an emptied queue shows up here as an error and ends
            // the burst. Past this point there is at least one byte, which the look at data[0]
            // needs.
            if (n <= 0)
                break;
            if (shared->wildcard)
                if (const sockaddr_storage local = rtc::destinationOf(message); local.ss_family != 0)
                    shared->noteLocal(from, local);
            const uint8_t *data = buf.data();
            const size_t size = size_t(n);
            // Declared outside the locked blocks below: if this turns out to be the last
            // reference, the call is destroyed after the lock is released, which its destructor
            // takes too.
            std::shared_ptr<RtcCall> call;
            // The first byte tells the protocols on the port apart: a STUN message starts with 0
            // to 3, DTLS records and RTP packets with higher values.
            if (data[0] < 4) {
                rtc::stun::Message message;
                // A fingerprint is optional, but one that is present must match.
                if (!rtc::stun::parse(data, size, &message) || (message.hasFingerprint && !message.fingerprintOk))
                    continue;
                // The user name of a check is the receiver's name, a colon, then the sender's:
                // "abcd:wxyz" is looked up as "abcd". This finds the call before the guest's
                // address is known.
                const std::string local = message.username.substr(0, message.username.find(':'));
                {
                    std::lock_guard<std::mutex> g(shared->lock);
                    auto it = shared->byUfrag.find(local);
                    if (it != shared->byUfrag.end())
                        call = it->second.lock();
                }
                if (call)
                    call->receiveStun(data, size, from, &message);
                continue;
            }
            {
                // Anything but STUN is accepted only from an address already entered for a call;
                // from other senders it is dropped.
                std::lock_guard<std::mutex> g(shared->lock);
                auto it = shared->byAddress.find(rtc::addressKey(from));
                if (it != shared->byAddress.end())
                    call = it->second.lock();
            }
            if (call)
                call->receiveDatagram(data, size, from);
        }
        const auto now = std::chrono::steady_clock::now();
        // Traffic wakes poll() early, so the time is checked before ticking.
        if (now < nextTick)
            continue;
        // Counted from now and not from the missed time, so a long delay is followed by one tick
        // and not by a row of them.
        nextTick = now + std::chrono::milliseconds(rtc::kPollMs);
        const int64_t ns = shared->now();
        for (const auto &c : rtc::liveCalls(*shared))
            c->tick(ns);
    }
}
