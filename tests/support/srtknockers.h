#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace testsupport {

// SRT callers that begin a handshake and never finish it, each from a
// loopback address of its own (127.0.<group>.<n>, as SilentHolders takes
// them), calling again every few hundred milliseconds, on a thread of their
// own and for a bounded time, as hostile peers would.
class SrtKnockers
{
public:
    SrtKnockers(quint16 port, quint8 group, int addresses);
    ~SrtKnockers();

    void stop();
    // Handshakes begun so far, and the listener's answers heard.
    int knocks() const { return m_knocks.load(); }
    int answers() const { return m_answers.load(); }

private:
    void run();

    quint16 m_port;
    quint8 m_group;
    int m_addresses;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_knocks{0};
    std::atomic<int> m_answers{0};
    std::thread m_thread;
};

} // namespace testsupport
