#pragma once

#include <QImage>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

// The guest-call server: one object for the process. The main window gives
// it the sound it sends to guests and the programme picture; the start-up's
// aboutToQuit stops it. The handlers run on the server's threads.
class Pelmo
{
public:
    struct Handlers
    {
        std::function<int(const QString &name)> openMix;
        std::function<void(int key, float *out, int frames)> readMix;
        std::function<void(int key)> closeMix;
    };

    static Pelmo &instance();

    void setHandlers(Handlers handlers);
    // A copy of the handlers, taken under the server's lock.
    Handlers handlers() const;
    void sendReturnPicture(const QImage &picture);
    QImage lastReturnPicture() const;
    bool start(QString *why);
    void stop();
    bool isRunning() const;
    static constexpr int kSlots = 8;
    // The call of slot 1..8 reports whether its guest is connected; other
    // slots are ignored. A stop ends every call.
    void setConnected(int slot, bool connected);
    bool isConnected(int slot) const;
    // Whether any guest is connected.
    bool anyGuest() const;

private:
    Pelmo() = default;

    mutable std::mutex m_mutex;
    Handlers m_handlers;
    QImage m_returnPicture;
    bool m_running = false;
    std::array<std::atomic<bool>, kSlots> m_connected{}; // read by the GUI's poll without the lock
};
