// Intro playback: the hand-over of an intro and its timing on the engine clock.
#include "studio/engine/liveengine.h"

#include "studio/sources/capturehub.h"

#include <algorithm>

namespace {

qint64 endPoint(const IntroPlay &intro)
{
    return intro.kind == IntroPlay::kVideoKind ? intro.lengthMs + LiveEngine::kVideoIntroTailMs : intro.lengthMs;
}

qint64 holdPoint(const IntroPlay &intro)
{
    if (intro.kind == IntroPlay::kVideoKind)
        return intro.lengthMs;
    return intro.lengthMs > LiveEngine::kIntroEndingMs ? intro.lengthMs - LiveEngine::kIntroEndingMs : 0;
}

} // namespace

void LiveEngine::playIntro(std::shared_ptr<IntroPlay> intro)
{
    std::lock_guard lock(m_engineMutex);
    m_pendingIntro = std::move(intro);
    m_introStopRequested = false;
}

void LiveEngine::stopIntro()
{
    std::lock_guard lock(m_engineMutex);
    m_pendingIntro.reset();
    m_introStopRequested = true;
}

void LiveEngine::stepIntro(qint64 nowMs)
{
    bool stop = false;
    bool started = false;
    {
        std::lock_guard lock(m_engineMutex);
        if (m_pendingIntro) {
            const bool wasPlaying = m_currentIntro != nullptr;
            m_currentIntro = std::move(m_pendingIntro);
            m_pendingIntro.reset();
            m_introStartMs = nowMs;
            m_introStopMs = -1;
            started = !wasPlaying;
        }
        stop = m_introStopRequested;
        m_introStopRequested = false;
    }
    // Emitted with the lock released, so a receiver may call back into the engine.
    if (started)
        emit introStateChanged(true);
    if (!m_currentIntro)
        return;
    const IntroPlay &intro = *m_currentIntro;
    qint64 p = nowMs - m_introStartMs;
    if (intro.holds)
        p = std::min(p, holdPoint(intro));
    if (stop && m_introStopMs < 0) {
        m_introStopMs = nowMs;
        m_introStopPosition = std::max(p, holdPoint(intro));
    }
    if (m_introStopMs >= 0)
        p = m_introStopPosition + (nowMs - m_introStopMs);
    if (p >= endPoint(intro)) {
        m_currentIntro.reset();
        m_introPicture = QImage();
        emit introStateChanged(false);
        return;
    }
    m_introPositionMs = double(p);
    if (intro.kind == IntroPlay::kVideoKind && !intro.captureId.isEmpty() && m_hub) {
        const QImage picture = m_hub->sourcePicture(intro.captureId);
        if (!picture.isNull())
            m_introPicture = picture;
    }
}
