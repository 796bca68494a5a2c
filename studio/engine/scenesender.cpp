/*
 * Draws up to six scenes, each on a thread of its own, and hands the pictures to Spout and NDI
 * under one name per slot. The owner's calls create the slots, pass scenes and tables to their
 * compositors and join the threads, while senderLoop draws through drawSlot and sends at the set
 * rate. The two sides meet in atomics for size, rate, activity and stop, and in the mutex around
 * the last error. Scenes reach only slots that exist, so they have to be set after switching on.
 */
#include "studio/engine/scenesender.h"

#include "studio/engine/compositor.h"
#include "studio/engine/liveengineclock.h"
#include "studio/engine/spoutsender.h"
#include "studio/sources/ndi.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <system_error>

QString sceneSenderName(int number)
{
    return QStringLiteral("JORV Tremola Scene %1").arg(number);
}

SceneSender::SceneSender(CaptureHub *hub) : m_hub(hub) {}

SceneSender::~SceneSender()
{
    stopAll();
}

void SceneSender::setFormat(const QSize &size, int rate)
{
    if (size.width() >= 0 && size.height() >= 0) {
        m_width = size.width();
        m_height = size.height();
    }
    // The lower bound of 1 matters to senderLoop, which divides by the rate.
    m_frameRate = std::clamp(rate, 1, 30);
}

void SceneSender::setEnabled(bool on)
{
    if (on == m_enabled.load())
        return;
    m_enabled = on;
    if (!on) {
        stopAll();
        return;
    }
    for (int number = 1; number <= kSlots; ++number) {
        auto compositor = std::make_shared<Compositor>(m_hub);
        compositor->useVirtualCamera = false;
        compositor->setTables(m_tables);
        m_slots[number - 1] = std::make_unique<Slot>(number, std::move(compositor));
    }
    // A second pass, so that all six slots exist before a thread starts. Each thread gets a raw
    // pointer to its slot, which stays valid until stopAll has joined it.
    for (auto &slot : m_slots) {
        try {
            slot->m_thread = std::thread(&SceneSender::senderLoop, this, slot.get());
        } catch (const std::system_error &) {
            // The slot stays without a thread: it sends nothing, the others go on.
            setError(tr("The sender of %1 could not be started.").arg(sceneSenderName(slot->m_number)));
        }
    }
}

void SceneSender::setCompositorTables(std::shared_ptr<const CompositorTables> tables)
{
    m_tables = std::move(tables);
    for (auto &slot : m_slots)
        if (slot)
            slot->m_compositor->setTables(m_tables);
}

void SceneSender::setScenes(const QList<Scene> &scenes)
{
    for (int i = 0; i < kSlots; ++i) {
        Slot *slot = m_slots[i].get();
        if (!slot)
            continue;
        if (i < scenes.size()) {
            slot->m_compositor->setScene(scenes[i]);
            slot->m_active = true;
        } else {
            slot->m_compositor->setScene(Scene());
            slot->m_active = false;
        }
    }
}

QString SceneSender::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void SceneSender::setError(const QString &error)
{
    std::lock_guard lock(m_mutex);
    m_lastError = error;
}

void SceneSender::stopAll()
{
    for (auto &slot : m_slots) {
        if (!slot)
            continue;
        slot->m_stop = true;
        // Joined before the reset, because the thread still uses the slot and destroying a
        // joinable std::thread would end the program. A slot whose thread failed to start is not
        // joinable and is just freed.
        if (slot->m_thread.joinable())
            slot->m_thread.join();
        slot.reset();
    }
}

QImage SceneSender::drawSlot(const Slot &slot, qint64 time) const
{
    const QSize size(m_width.load(), m_height.load());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        slot.m_compositor->drawOverlays(painter, size, time);
    }
    // Painted premultiplied, handed over with straight alpha.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

void SceneSender::senderLoop(SceneSender *sender, Slot *slot)
{
    QThread::currentThread()->setPriority(QThread::LowPriority);
    const QString name = sceneSenderName(slot->m_number);
    // Spout failures are silent (it cannot run without Direct3D 11); NDI still sends.
    SpoutSender spout(name);
    NdiSender ndi(name);
    QString error;
    if (!ndi.isOpen(&error))
        sender->setError(error);
    QElapsedTimer watch;
    watch.start();
    qint64 deadline = steadyNs();
    while (!slot->m_stop.load()) {
        const int rate = sender->m_frameRate.load();
        // The period is cut to whole microseconds: at 30 pictures a second 1000000 / 30 is 33333,
        // so the deadline moves on by 33333000 ns. A round that takes 50 ms overruns it by about
        // 16.7 ms, and the next picture follows without a sleep.
        deadline += qint64(1000000 / rate) * 1000;
        if (slot->m_active.load()) {
            const QImage picture = sender->drawSlot(*slot, watch.elapsed());
            spout.send(picture);
            ndi.send(picture, rate);
            ++slot->m_sent;
        }
        const qint64 now = steadyNs();
        if (deadline < now)
            deadline = now; // a late slot resynchronises, never catches up
        else
            sleepUntilNs(deadline);
    }
}
