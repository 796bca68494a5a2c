#pragma once

#include "studio/model/scene.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CaptureHub;
class Compositor;
struct CompositorTables;

// "JORV Tremola Scene %1", the name of slot number's senders.
QString sceneSenderName(int number);

// Hands the first six scenes of the studio, each a live picture with
// transparency, to other programs over Spout and NDI. Each slot draws its scene itself
// on a low-priority thread; programme, preview and encoders are untouched.
class SceneSender
{
    Q_DECLARE_TR_FUNCTIONS(SceneSender)
public:
    static constexpr int kSlots = 6;

    // One of the six senders: its scene's compositor and its counters. Only
    // the scene sender changes it.
    class Slot
    {
    public:
        Slot(int number, std::shared_ptr<Compositor> compositor)
            : m_number(number), m_compositor(std::move(compositor))
        {
        }
        int number() const { return m_number; }
        const Compositor *compositor() const { return m_compositor.get(); }
        bool isActive() const { return m_active.load(); }
        qint64 sent() const { return m_sent.load(); } // pictures handed to the senders

    private:
        friend class SceneSender;
        int m_number = 0;
        std::shared_ptr<Compositor> m_compositor;
        std::atomic<bool> m_active{false};
        std::atomic<bool> m_stop{false};
        std::atomic<qint64> m_sent{0};
        std::thread m_thread;
    };

    explicit SceneSender(CaptureHub *hub);
    ~SceneSender();
    SceneSender(const SceneSender &) = delete;
    SceneSender &operator=(const SceneSender &) = delete;

    void setFormat(const QSize &size, int rate);
    void setEnabled(bool on);
    void setScenes(const QList<Scene> &scenes);
    // What the slots' compositors draw from besides their scene, now and
    // when the sender is switched on again.
    void setCompositorTables(std::shared_ptr<const CompositorTables> tables);
    QString lastError() const;
    void stopAll();

    bool isEnabled() const { return m_enabled.load(); }
    QSize size() const { return QSize(m_width.load(), m_height.load()); }
    int frameRate() const { return m_frameRate.load(); }
    // The slot at a position 0..5, null while the sender is off.
    const Slot *slotAt(int position) const { return m_slots[position].get(); }
    // The sender's picture of a slot's scene at the current format.
    QImage drawSlot(const Slot &slot, qint64 time) const;

private:
    static void senderLoop(SceneSender *sender, Slot *slot);
    void setError(const QString &error);

    CaptureHub *m_hub = nullptr;
    std::array<std::unique_ptr<Slot>, kSlots> m_slots;
    std::atomic<bool> m_enabled{false};
    std::atomic<int> m_width{1920};
    std::atomic<int> m_height{1080};
    std::atomic<int> m_frameRate{30};
    mutable std::mutex m_mutex;
    QString m_lastError;
    std::shared_ptr<const CompositorTables> m_tables; // set and read on the owner's thread
};
