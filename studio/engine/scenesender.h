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

    struct Slot
    {
        int number = 0;
        std::shared_ptr<Compositor> compositor;
        std::atomic<bool> active{false};
        std::atomic<bool> stop{false};
        std::atomic<qint64> sent{0}; // pictures handed to the senders
        std::thread thread;
    };

    explicit SceneSender(CaptureHub *hub);
    ~SceneSender();
    SceneSender(const SceneSender &) = delete;
    SceneSender &operator=(const SceneSender &) = delete;

    void setFormat(const QSize &size, int rate);
    void setEnabled(bool on);
    void setScenes(const QList<Scene> &scenes);
    QString lastError() const;
    void stopAll();

    bool isEnabled() const { return m_enabled.load(); }
    QSize size() const { return QSize(m_width.load(), m_height.load()); }
    int frameRate() const { return m_frameRate.load(); }
    // The slot at a position 0..5, null while the sender is off.
    const Slot *slotAt(int position) const { return m_slots[position].get(); }
    // The sender's picture of a slot's scene at the current format.
    QImage drawSlot(Slot &slot, qint64 time) const;

    static void senderLoop(SceneSender *sender, Slot *slot);

private:
    void setError(const QString &error);

    CaptureHub *m_hub = nullptr;
    std::array<std::unique_ptr<Slot>, kSlots> m_slots;
    std::atomic<bool> m_enabled{false};
    std::atomic<int> m_width{1920};
    std::atomic<int> m_height{1080};
    std::atomic<int> m_frameRate{30};
    mutable std::mutex m_mutex;
    QString m_lastError;
};
