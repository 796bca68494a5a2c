#pragma once

#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/setup.h"

#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

// The camera of one render of a studio, and how it is worked out from a
// set-up, a model camera, a timed move and a slow motion.
namespace Studio3D {

struct View
{
    QMatrix4x4 viewProjection;
    QMatrix4x4 view;
    QMatrix4x4 projection;
    QVector3D eye;
    QVector3D forward;
    QVector3D up{0.0f, 1.0f, 0.0f};
    float fovY = 40.0f;
    float focus = 5.0f; // metres from the eye to the sharp plane
};

// Vertical field of view in degrees of a lens in mm on a 36 mm wide 16:9 frame.
double fovForLens(double lensMm);
// The lens that gives a vertical field of view back through fovForLens.
double lensForFov(double fovYDegrees);

// The set-up's view. timeMs drives the slow motion; wallMs (milliseconds since
// the epoch, handed down with the frame) places the timed move, so every
// render of one frame shows the same point of it. zoom below 1 counts as 1;
// centreX/centreY pick the point of the unzoomed picture that comes to the middle.
View viewAt(const Model &model, const Setup &setup, double zoom, double centreX, double centreY, double aspect,
            qint64 timeMs, qint64 wallMs);
// Through one of the model's own cameras, without a set-up.
View cameraView(const Model &model, const QString &cameraName, double zoom, double centreX, double centreY,
                double aspect);
// Makes the named model camera (the first when none matches) the set-up's free camera.
void applyModelCamera(const Model &model, const QString &cameraName, Setup &setup);

inline double lensToFieldOfView(double lensMm)
{
    return fovForLens(lensMm);
}
inline void placeFreeCamera(const Model &model, const QString &cameraName, Setup &setup)
{
    applyModelCamera(model, cameraName, setup);
}

} // namespace Studio3D
