#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace testsupport {

// A UDP relay on loopback in front of an SRT listener, for a caller the test
// starts: it passes every datagram both ways and notes when the listener
// answered the caller's handshake with its conclusion, that is when the
// listener took that caller. Runs on a thread of its own for a bounded time.
class SrtRelay
{
public:
    explicit SrtRelay(quint16 listenerPort);
    ~SrtRelay();

    // Where the caller calls; 0 when the relay could not be set up.
    quint16 port() const { return m_port; }
    bool listenerTookTheCaller() const { return m_concluded.load(); }
    void stop();

private:
    void run();

    int m_front = -1; // the caller's side
    int m_back = -1;  // the listener's side
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_concluded {false};
    std::thread m_thread;
};

} // namespace testsupport
