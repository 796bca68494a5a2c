#pragma once

#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/graphics/studio3d/view.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector3D>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

class StudioContext;

// Drawing a studio view on the graphics card: one worker thread owns the only
// OpenGL context of the process; every caller hands it a request and blocks.
// A null picture always means: draw the request in software.
namespace Studio3D {

struct Person
{
    QVector3D position; // the point under the feet
    QImage picture;
    double size = 2.4; // picture height in metres
    double lift = 0.0;
    double turn = std::numeric_limits<double>::quiet_NaN(); // NaN: face the camera
};

struct RenderRequest
{
    std::shared_ptr<const Model> model;
    View view;
    QSize size;
    QHash<QString, QImage> screenPictures; // by screen node or panel name
    QHash<QString, std::vector<Triangle>> panelShapes;
    QList<Person> people;
    double exposure = 1.0;
    double shine = -1.0;
    double blur = 0.35;
    double glow = 0.4;
    bool shadows = true;
    bool showDesk = true;
    QHash<QString, PartLook> partLooks;
};

// GUI thread, before the main window exists. Without a display nothing starts
// and the studio draws in software.
void startGpu();
// GUI thread, after the main window is gone; harmless twice.
void shutdownGpu();
// Any thread but the worker's; blocks until the picture is drawn.
QImage renderOnGpu(const RenderRequest &request);
// Requests from this thread go before all others for the rest of its life.
void markAirThread();
bool gpuReady(QString *why = nullptr);
qint64 gpuClockMs();
// Blocks until the 3D render pool has no job left.
void waitForRenders();
inline void waitForJobs()
{
    waitForRenders();
}

// Publishes the live engine's 3D entries in the context's hooks (its air threads marked,
// its stop waiting for every render job), keeping the other modules' entries.
void publishEngineHooks(StudioContext &context);

} // namespace Studio3D
