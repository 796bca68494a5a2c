#include "studio/guests/pelmo.h"

#include <algorithm>

Pelmo &Pelmo::instance()
{
    static Pelmo server;
    return server;
}

void Pelmo::setHandlers(Handlers handlers)
{
    std::lock_guard lock(m_mutex);
    m_handlers = std::move(handlers);
}

Pelmo::Handlers Pelmo::handlers() const
{
    std::lock_guard lock(m_mutex);
    return m_handlers;
}

void Pelmo::sendReturnPicture(const QImage &picture)
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        m_returnPicture = picture; // shared, not copied: the engine thread never waits
}

QImage Pelmo::lastReturnPicture() const
{
    std::lock_guard lock(m_mutex);
    return m_returnPicture;
}

bool Pelmo::start(QString *)
{
    std::lock_guard lock(m_mutex);
    m_running = true;
    return true;
}

void Pelmo::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_returnPicture = QImage();
    for (std::atomic<bool> &connected : m_connected)
        connected = false;
}

void Pelmo::setConnected(int slot, bool connected)
{
    if (slot >= 1 && slot <= kSlots)
        m_connected[size_t(slot - 1)] = connected;
}

bool Pelmo::isConnected(int slot) const
{
    return slot >= 1 && slot <= kSlots && m_connected[size_t(slot - 1)];
}

bool Pelmo::anyGuest() const
{
    return std::any_of(m_connected.begin(), m_connected.end(), [](const std::atomic<bool> &c) { return c.load(); });
}

bool Pelmo::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}
