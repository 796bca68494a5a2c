#include "tests/support/srtrelay.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kMaxRunSeconds = 90;

int loopbackUdp(quint16 connectTo)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof(at)) != 0) {
        ::close(fd);
        return -1;
    }
    if (connectTo) {
        at.sin_port = htons(connectTo);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&at), sizeof(at)) != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// An SRT handshake control packet whose handshake type is the conclusion (-1).
bool isConclusion(const unsigned char *p, ssize_t size)
{
    return size >= 40 && p[0] == 0x80 && p[1] == 0x00 && p[36] == 0xff && p[37] == 0xff && p[38] == 0xff
        && p[39] == 0xff;
}

} // namespace

SrtRelay::SrtRelay(quint16 listenerPort)
{
    m_front = loopbackUdp(0);
    m_back = loopbackUdp(listenerPort);
    sockaddr_in at {};
    socklen_t len = sizeof(at);
    if (m_front >= 0 && m_back >= 0 && ::getsockname(m_front, reinterpret_cast<sockaddr *>(&at), &len) == 0)
        m_port = ntohs(at.sin_port);
    if (m_port)
        m_thread = std::thread([this] { run(); });
}

SrtRelay::~SrtRelay()
{
    stop();
    if (m_front >= 0)
        ::close(m_front);
    if (m_back >= 0)
        ::close(m_back);
}

void SrtRelay::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SrtRelay::run()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxRunSeconds);
    sockaddr_in caller {};
    bool heard = false;
    unsigned char packet[2048];
    pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        if (::poll(fds, 2, 50) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            socklen_t len = sizeof(caller);
            const ssize_t n = ::recvfrom(m_front, packet, sizeof(packet), 0, reinterpret_cast<sockaddr *>(&caller), &len);
            heard = heard || n >= 0;
            if (n > 0)
                ::send(m_back, packet, size_t(n), 0);
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::recv(m_back, packet, sizeof(packet), 0);
            if (n > 0 && heard) {
                if (isConclusion(packet, n))
                    m_concluded = true;
                ::sendto(m_front, packet, size_t(n), 0, reinterpret_cast<const sockaddr *>(&caller), sizeof(caller));
            }
        }
    }
}

} // namespace testsupport
