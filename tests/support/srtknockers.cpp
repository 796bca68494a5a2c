#include "tests/support/srtknockers.h"

#include "tests/support/silentholders.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kMaxRunSeconds = 90;
constexpr auto kKnockGap = std::chrono::milliseconds(300);

// An SRT caller's first handshake packet (the induction): a control packet
// header and the handshake's fields, all big-endian.
QByteArray induction(quint32 socketId)
{
    const quint32 words[] = {
        0x80000000u,
        0,
        0,
        0, // control, handshake; info, time, to socket 0
        4,
        2,                                                   // version 4 for the induction, extension field 2
        QRandomGenerator::global()->generate() & 0x7fffffff, // first sequence number
        1500,
        8192, // packet size, flow window
        1,    // induction
        socketId,
        0, // the caller's socket, no cookie yet
        0x0100007f,
        0,
        0,
        0, // the peer's address
    };
    QByteArray out;
    for (const quint32 w : words) {
        char be[4];
        qToBigEndian(w, be);
        out.append(be, 4);
    }
    return out;
}

int socketFrom(quint8 group, int address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(loopbackPeerAddress(group, address));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof(from)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SrtKnockers::SrtKnockers(quint16 port, quint8 group, int addresses)
    : m_port(port),
      m_group(group),
      m_addresses(addresses),
      m_thread([this] { run(); })
{
}

SrtKnockers::~SrtKnockers()
{
    stop();
}

void SrtKnockers::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SrtKnockers::run()
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds;
    for (int i = 1; i <= m_addresses; ++i) {
        const int fd = socketFrom(m_group, i);
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto end = Clock::now() + std::chrono::seconds(kMaxRunSeconds);
    auto next = Clock::now();
    while (!m_stop && Clock::now() < end) {
        if (Clock::now() >= next) {
            next = Clock::now() + kKnockGap;
            for (const pollfd &p : fds) {
                const QByteArray packet = induction(QRandomGenerator::global()->generate() & 0x3fffffff);
                if (::sendto(p.fd, packet.constData(), size_t(packet.size()), 0,
                             reinterpret_cast<const sockaddr *>(&to), sizeof(to))
                    > 0)
                    ++m_knocks;
            }
        }
        ::poll(fds.data(), nfds_t(fds.size()), 20);
        for (pollfd &p : fds) {
            char buffer[1500];
            while (::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                ++m_answers; // heard, and never taken further
            p.revents = 0;
        }
    }
    for (const pollfd &p : fds)
        ::close(p.fd);
}

} // namespace testsupport
