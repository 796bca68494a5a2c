#pragma once

#include "studio/engine/enginehooks.h"

#include <QImage>

#include <memory>
#include <mutex>

class CaptureHub;
class QPainter;
class QRectF;

// The intro stage: the GUI thread hands over an intro or asks it to end;
// the engine thread times it on the engine clock and paints it over the
// programme. The hand-over is under its own lock.
class IntroStage
{
public:
    static constexpr int kEndingMs = 750;   // played after the hold point
    static constexpr int kVideoTailMs = 300;

    // What one tick's step changed; signalled by the owner.
    struct Step
    {
        bool started = false;
        bool ended = false;
    };

    void play(std::shared_ptr<IntroPlay> intro);
    void stop();

    // Engine thread.
    Step step(qint64 nowMs, CaptureHub *hub);
    bool onAir() const { return m_current != nullptr; }
    double positionMs() const { return m_positionMs; }
    void paint(QPainter &painter, const QRectF &area, const EngineHooks &hooks) const;

private:
    std::mutex m_mutex;
    std::shared_ptr<IntroPlay> m_pending;
    bool m_stopRequested = false;

    std::shared_ptr<IntroPlay> m_current;
    qint64 m_startMs = 0;
    qint64 m_stopMs = -1;
    qint64 m_stopPosition = 0;
    double m_positionMs = 0;
    QImage m_picture;
};
