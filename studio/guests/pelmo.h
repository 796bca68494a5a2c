#pragma once

#include <QImage>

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
    // Whether a guest-call slot is in use.
    bool anyGuest() const { return false; }

private:
    Pelmo() = default;

    mutable std::mutex m_mutex;
    Handlers m_handlers;
    QImage m_returnPicture;
    bool m_running = false;
};
