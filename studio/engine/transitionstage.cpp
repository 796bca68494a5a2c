/*
 * Carries one change of Program to a target scene from the request to the last drawn frame. A
 * start gives the target to the incoming compositor and stores a record; step(), called once a
 * tick, turns time or a hand-set position into 0..1 and at 1 puts the target into the program
 * compositor. Until then it returns a copy of the record, from which the static functions mix
 * sound and draw without the lock.
 */
#include "studio/engine/transitionstage.h"

#include "studio/engine/builtinstingers.h"
#include "studio/engine/compositor.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/sources/capturehub.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TransitionStage::TransitionStage(Compositor &program, Compositor &incoming) : m_program(program), m_incoming(incoming)
{
}

void TransitionStage::start(ActiveTransition::Kind kind, int durationMs, const Scene &target, const QString &style,
                            int value)
{
    ActiveTransition t;
    t.kind = kind;
    t.durationMs = std::max(1, durationMs);
    t.style = style;
    t.value = value;
    install(target, t);
}

void TransitionStage::beginManual(const Scene &target)
{
    ActiveTransition t;
    t.manual = true;
    // Not used as a divisor: step() reads the set position for a manual transition.
    t.durationMs = 0;
    install(target, t);
}

void TransitionStage::install(const Scene &target, const ActiveTransition &transition)
{
    // The target is drawn by the incoming compositor before the first tick sees the record.
    m_incoming.setScene(target);
    std::lock_guard lock(m_mutex);
    m_target = target;
    // A cancel meant for the previous transition must not end the new one at its first tick.
    m_cancelRequested = false;
    m_transition = transition;
}

void TransitionStage::setPosition(double position)
{
    std::lock_guard lock(m_mutex);
    if (m_transition && m_transition->manual)
        m_transition->position = position;
}

void TransitionStage::cancel()
{
    std::lock_guard lock(m_mutex);
    if (m_transition)
        m_cancelRequested = true;
}

bool TransitionStage::running() const
{
    std::lock_guard lock(m_mutex);
    return m_transition.has_value();
}

TickTransition TransitionStage::step(qint64 nowMs)
{
    TickTransition out;
    std::lock_guard lock(m_mutex);
    if (!m_transition)
        return out;
    if (m_cancelRequested) {
        m_transition.reset();
        m_cancelRequested = false;
        m_incoming.tickerStates.clear();
        out.cancelled = true;
        return out;
    }
    double t;
    if (m_transition->manual) {
        t = m_transition->position;
    } else {
        // Time counts from the first tick, not from start(). With 500 ms and a first tick at
        // 10000, that tick gives 0 and the one at 10125 gives 0.25.
        if (m_transition->startMs < 0)
            m_transition->startMs = nowMs;
        t = double(nowMs - m_transition->startMs) / m_transition->durationMs;
    }
    out.position = std::clamp(t, 0.0, 1.0);
    if (out.position >= 1) {
        // A manual transition ends here too once its position reaches 1. The snapshot stays empty
        // on this tick and the position returns to 0, so completed is what tells the caller.
        m_program.setScene(m_target);
        m_program.adoptGraphicsState(m_incoming);
        m_program.adoptStudio3DJobs(m_incoming);
        m_transition.reset();
        out.completed = true;
        out.position = 0;
        return out;
    }
    out.snapshot = m_transition;
    return out;
}

bool TransitionStage::needsIncoming(const ActiveTransition &transition, double position)
{
    return transition.kind != ActiveTransition::Kind::Stinger || position >= 0.5;
}

double TransitionStage::audioMix(const ActiveTransition &transition, double position)
{
    if (transition.kind == ActiveTransition::Kind::Stinger)
        return position < 0.5 ? 0.0 : 1.0;
    return position;
}

void TransitionStage::draw(QImage &canvas, const QSize &size, const QImage &outgoing, const QImage &incoming,
                           const ActiveTransition &transition, double position, CaptureHub *hub)
{
    switch (transition.kind) {
    case ActiveTransition::Kind::Stinger: {
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Same half as in needsIncoming() and audioMix(): at exactly 0.5 all three are on the
        // incoming side, so they have to change together.
        p.drawImage(0, 0, position < 0.5 ? outgoing : incoming);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (transition.style.startsWith(QLatin1String("builtin:"))) {
            const int number = transition.style.section(QLatin1Char(':'), -1).toInt();
            paintStinger(p, size, number, position);
        } else if (hub) {
            const QImage stinger = hub->sourcePicture(transition.style);
            if (!stinger.isNull())
                p.drawImage(QRect(QPoint(0, 0), size), stinger);
        }
        break;
    }
    case ActiveTransition::Kind::Push: {
        // Both pictures move left together: at width 1920 and position 0.25 the outgoing one is
        // drawn at -480 and the incoming one at 1440.
        const int x = int(std::lround(size.width() * position));
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(-x, 0, outgoing);
        p.drawImage(size.width() - x, 0, incoming);
        break;
    }
    case ActiveTransition::Kind::Style:
        TransitionLibrary::renderTransition(transition.value, canvas, outgoing, incoming, position);
        break;
    default:
        // Position 0.5 gives weight 128 of 256. An incoming picture of another size is passed as
        // null, which mixes towards black.
        blendFrames(canvas, outgoing, incoming.size() == size ? &incoming : nullptr, int(std::lround(position * 256)));
        break;
    }
}
