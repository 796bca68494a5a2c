#pragma once

#include "studio/model/scene.h"

#include <QSize>
#include <QString>

#include <mutex>
#include <optional>

class CaptureHub;
class Compositor;
class QImage;

// dest = a*(256-weight)/256 + b*weight/256 per channel, alpha 255; b null is black.
void blendFrames(QImage &destination, const QImage &a, const QImage *b, int weight);

// A transition of Program to a target scene.
struct ActiveTransition
{
    // Stored and signalled as these numbers; other numbers draw as a mix.
    enum class Kind { Mix = 0, Push = 1, Stinger = 2, Style = 3 };

    Kind kind = Kind::Mix;
    bool manual = false;
    qint64 startMs = -1;
    int durationMs = 1;
    double position = 0;
    QString style;
    int value = 0;
};

// What one tick's transition step found.
struct TickTransition
{
    std::optional<ActiveTransition> snapshot;
    double position = 0;
    bool completed = false;
    bool cancelled = false;
};

// The transition stage: the GUI thread starts, moves and cancels a
// transition; the engine thread steps it once a tick and, at its end, makes
// the target Program. Its state is under its own lock.
class TransitionStage
{
public:
    TransitionStage(Compositor &program, Compositor &incoming);

    void start(ActiveTransition::Kind kind, int durationMs, const Scene &target, const QString &style, int value);
    void beginManual(const Scene &target);
    void setPosition(double position);
    void cancel();
    bool running() const;

    // Engine thread.
    TickTransition step(qint64 nowMs);

    // Whether a tick at this position draws the incoming scene: a stinger
    // shows it only from its half on.
    static bool needsIncoming(const ActiveTransition &transition, double position);
    // The incoming scene's share of the sound: a stinger cuts it at the half.
    static double audioMix(const ActiveTransition &transition, double position);
    // Draws the transition between the outgoing and the incoming pictures
    // of size onto canvas (a picture distinct from both).
    static void draw(QImage &canvas, const QSize &size, const QImage &outgoing, const QImage &incoming,
                     const ActiveTransition &transition, double position, CaptureHub *hub);

private:
    void install(const Scene &target, const ActiveTransition &transition);

    Compositor &m_program;
    Compositor &m_incoming;
    mutable std::mutex m_mutex;
    std::optional<ActiveTransition> m_transition;
    Scene m_target;
    bool m_cancelRequested = false;
};
