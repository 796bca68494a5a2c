#pragma once

#include "studio/engine/telestration.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

// An intro or outro to play over the programme, prepared by the intro module.
struct IntroPlay
{
    static constexpr int kVideoKind = 6;

    int kind = 0;            // animation kind; 6 is the video intro
    int lengthMs = 0;
    bool holds = false;      // stays on its hold point until stopped
    QString captureId;       // video intros: the capture identifier of the video
    std::shared_ptr<const void> look; // the intro module's own data, opaque here
};

// Services of later studio modules that the live engine calls, published in
// the studio's context. Each module publishes its entries when it starts;
// until then an entry is empty and the engine does without it (no intro
// picture, no 3D priority).
struct EngineHooks
{
    std::function<void(QPainter &, const QRectF &, const IntroPlay &, double positionMs, const QImage &video, bool)>
        paintIntro;
    // Marks the calling thread as an on-air render thread for 3D requests.
    std::function<void()> markAirThread;
    // Waits until every running and queued 3D render job has finished.
    std::function<void()> waitForJobs;
};

// Calls the marker when there is one.
void markAirThread(const EngineHooks &hooks);
// The hooks' wait, or a wait for the 3D render pool itself.
void waitForStudio3DJobs(const EngineHooks &hooks);
