#include "studio/guests/pelmo.h"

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
}

bool Pelmo::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}
