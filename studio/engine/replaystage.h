#pragma once

#include "studio/engine/enginehooks.h"
#include "studio/engine/replaybuffer.h"

#include <QColor>
#include <QCoreApplication>
#include <QFuture>
#include <QImage>
#include <QMap>
#include <QStringList>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class CaptureHub;

// How a replay comes on air and what its tag says.
struct ReplayLook
{
    // Stored as these numbers.
    enum class Transition { Fade = 0, Cut = 1, Wipe = 2 };

    QString tagText = QStringLiteral("REPLAY");
    QColor color = QColor(198, 40, 40);
    Transition transition = Transition::Fade;
    bool badge = true;
    int corner = 0; // 0 top left, 1 top right, 2 bottom left, 3 bottom right
};

// A replay clip queued or on air, with its play state.
struct ReplayClip
{
    QList<ReplayBuffer::Frame> frames;
    double speed = 1.0;
    qint64 startMs = -1;
    qint64 endMs = -1;
    qint64 holdAtMs = -1;
    qint64 holdMs = 0;
    std::shared_ptr<Telestration> telestration;
    QList<qint64> markStarts;
    QList<double> markProgress;
    double position = 0;
    QMap<int, QFuture<QImage>> decodes;
    int shownIndex = -1;
    int nextIndex = -1;
    QImage picture;
    QImage nextPicture;
    bool fadeIn = true;
    bool fadeOut = true;
};

// The replay stage: the stores of Program and four angles, the clips the
// GUI thread asks for, and their playback on the engine clock with the
// frame decoding ahead of the play position. Requests are under its own lock.
class ReplayStage
{
    Q_DECLARE_TR_FUNCTIONS(LiveEngine)
public:
    static constexpr int kAngles = 4;
    static constexpr int kFadeMs = 240;
    static constexpr int kFadeLeadMs = 40;
    static constexpr int kMarkStaggerMs = 350; // between drawing marks due together
    static constexpr int kMarkDrawMs = 550;

    // What one tick's step changed; signalled by the owner.
    struct Step
    {
        bool cameOnAir = false;
        bool wentOff = false;
    };

    ReplayStage();
    ~ReplayStage();
    ReplayStage(const ReplayStage &) = delete;
    ReplayStage &operator=(const ReplayStage &) = delete;

    // angle 0 is Program, 1..4 the angles. False when there is nothing to play: fewer than two frames.
    bool play(qint64 fromMs, qint64 toMs, double speed, int angle);
    bool startClip(const QList<ReplayBuffer::Frame> &frames, double speed, std::shared_ptr<Telestration> telestration,
                   qint64 holdAtMs, qint64 holdMs);
    bool playSequence(const QList<QList<ReplayBuffer::Frame>> &clips, const QList<double> &speeds);
    void stop();
    void setAngles(const QStringList &sources);
    void setKeep(bool on, int seconds);
    void setLook(const ReplayLook &look);
    void setTag(bool shown);
    // The memory the five stores share.
    ReplayBudget &budget() { return *m_budget; }
    // For holders that may outlive the engine.
    std::shared_ptr<ReplayBudget> sharedBudget() const { return m_budget; }
    ReplayBuffer &programStore() { return *m_programStore; }
    ReplayBuffer &angleStore(int index) { return *m_angleStores[size_t(index)]; }

    // Engine thread.
    Step step(qint64 nowMs, int broadcastRate);
    // Keeps one programme picture a tick.
    void storeProgram(const QImage &program, qint64 nowMs, CaptureHub *hub = nullptr);
    void feedAngles(CaptureHub *hub, qint64 nowMs);
    bool onAir() const { return m_currentClip.has_value(); }
    const ReplayClip *clipOnAir() const { return m_currentClip ? &*m_currentClip : nullptr; }
    double mix() const { return m_replayMix; }
    double wipe() const { return m_replayWipe; }
    double frameBlend() const { return m_frameBlend; }
    bool showsOverlay() const { return m_currentClip && m_replayMix > 0; }
    // The clip on air over the live picture, drawn on canvas of size.
    QImage overlay(const QImage &live, const QSize &size, QImage &canvas, const EngineHooks &hooks);
    QImage picture(ReplayClip &clip, int index);

private:
    std::mutex m_mutex;
    std::shared_ptr<ReplayBudget> m_budget = std::make_shared<ReplayBudget>();
    std::unique_ptr<ReplayBuffer> m_programStore;
    std::array<std::unique_ptr<ReplayBuffer>, kAngles> m_angleStores;
    std::optional<ReplayClip> m_pendingClip;
    std::deque<ReplayClip> m_clipQueue;
    bool m_stopRequested = false;
    ReplayLook m_requestedLook;
    QStringList m_angleSources{QString(), QString(), QString(), QString()};
    std::atomic<bool> m_replayTagShown{true};

    std::optional<ReplayClip> m_currentClip;
    ReplayLook m_look;
    double m_replayMix = 0;
    double m_replayWipe = 1;
    double m_frameBlend = 0;
    qint64 m_lastStoredMs = -1;

    // Last, so that it is stopped before the clips it decodes for are freed.
    QThreadPool m_decodePool;
};
