/*
 * Turns a camera of the model or of a set-up into a View: eye, directions, field of view, focus
 * distance and matrices. viewAt settles eye and target, applies the slow motion, and only then
 * derives directions, zoom and turn from the moved points; cameraView works straight from a model
 * camera, without motion. Both end in finish, which needs eye, forward, up and fovY already set.
 */
#include "studio/graphics/studio3d/view.h"

#include "studio/graphics/studio3d/people.h"

#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace Studio3D {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr float kMinDistance = 0.3f;
constexpr float kNear = 0.05f;
constexpr float kFar = 1000.0f;
constexpr float kZoomTravel = 0.8f;  // share of the distance a full zoom moves the eye
constexpr float kAimLift = 1.45f;    // eye height above a person's feet
constexpr double kMotionPeriodS = 24.0;
const QVector3D kUp(0.0f, 1.0f, 0.0f);

QVector3D unit(const QVector3D &v)
{
    // A vector too short to have a direction gives zero rather than a division by almost nothing.
    const float len = v.length();
    if (len <= 1e-5f)
        return {};
    if (std::abs(len - 1.0f) <= 1e-5f)
        return v;
    return v / len;
}

QVector3D rightOf(const QVector3D &forward)
{
    QVector3D right = QVector3D::crossProduct(forward, kUp);
    // Looking straight up or down, forward runs along kUp and the cross product vanishes, so the x
    // axis stands in.
    if (right.lengthSquared() < 1e-6f)
        right = QVector3D(1.0f, 0.0f, 0.0f);
    return unit(right);
}

// The last camera of that name wins; no match leaves the first, no camera a default one.
Camera chooseCamera(const Model &model, const QString &name)
{
    Camera chosen;
    if (!model.cameras.isEmpty())
        chosen = model.cameras.first();
    for (const Camera &c : model.cameras) {
        if (c.name == name)
            chosen = c;
    }
    return chosen;
}

// Turns the line of sight to bring (centreX, centreY) of the picture to its middle.
QQuaternion centreTurn(const QVector3D &right, const QVector3D &up, float fovY, double aspect, double centreX,
                       double centreY)
{
    // Half the horizontal angle: 60 degrees high at 16:9 gives about 45.7, so centreX 1 pans by
    // that much and brings the right edge to the middle.
    const double halfH = std::atan(std::tan(fovY / kDegPerRad / 2.0) * aspect);
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(right, float(-(centreY - 0.5) * fovY));
    const QQuaternion pan = QQuaternion::fromAxisAndAngle(up, float(-(centreX - 0.5) * 2.0 * halfH * kDegPerRad));
    return pan * tilt;
}

void finish(View &v, double aspect)
{
    v.projection.setToIdentity();
    v.projection.perspective(v.fovY, float(aspect), kNear, kFar);
    v.view.setToIdentity();
    v.view.lookAt(v.eye, v.eye + v.forward, v.up);
    v.viewProjection = v.projection * v.view;
}

float zoomStep(double zoom, float distance)
{
    // Zoom 2 at distance 5 moves the eye (1 - 1/2) * 5 * 0.8 = 2 forward. The step stays within 80
    // percent of the distance, so the eye does not run into the subject.
    return float(1.0 - 1.0 / std::max(zoom, 1.0)) * distance * kZoomTravel;
}

} // namespace

double fovForLens(double lensMm)
{
    const double h = std::atan(18.0 / std::max(lensMm, 4.0));
    // 9 * 0.0625 is 9/16, from width to height. An 18 mm lens gives 45 degrees to each side and
    // about 58.7 for the full height.
    const double v = std::atan(std::tan(h) * (9 * 0.0625));
    return 2.0 * v * kDegPerRad;
}

double lensForFov(double fovYDegrees)
{
    // Inverse of fovForLens for lenses from 4 mm up; the angle must lie above 0 and below 180.
    return 18.0 / (std::tan(fovYDegrees / kDegPerRad / 2.0) * 16.0 / 9.0);
}

void applyModelCamera(const Model &model, const QString &cameraName, Setup &setup)
{
    const Camera cam = chooseCamera(model, cameraName);
    const QVector3D eye = cam.world.map(QVector3D());
    const QVector3D f = unit(cam.world.mapVector(QVector3D(0.0f, 0.0f, -1.0f)));
    QVector3D aim = eye + 5.0f * f;
    const int n = int(model.talents.size());
    if (n > 0) {
        QVector3D sum;
        for (int i = 0; i < n; ++i)
            sum += personPlace(model, setup, i);
        aim = sum / float(n) + QVector3D(0.0f, kAimLift, 0.0f);
    }
    // The target goes on the camera's own line of sight, so the people set its distance but not
    // its direction.
    const float d = std::max(QVector3D::dotProduct(aim - eye, f), 1.0f);
    setup.free = true;
    setup.position = eye;
    setup.target = eye + d * f;
    setup.lens = lensForFov(cam.fovY);
}

View viewAt(const Model &model, const Setup &setup, double zoom, double centreX, double centreY, double aspect,
            qint64 timeMs, qint64 wallMs)
{
    Setup s = setup;
    if (!s.free)
        applyModelCamera(model, s.camera, s);
    QVector3D eye;
    QVector3D target;
    s.cameraAt(wallMs, eye, target);

    const QVector3D f = unit(target - eye);
    const float dist = std::max((target - eye).length(), kMinDistance);
    const QVector3D right = rightOf(f);

    // 0 at the start, 1 after 6 s, -1 after 18 s, and round again after 24 s.
    const float w = float(std::sin(2.0 * M_PI * (double(timeMs) / 1000.0) / kMotionPeriodS));
    const float a = float(std::clamp(s.motionSize, 0.0, 1.0));
    switch (Motion(s.motion)) {
    case Motion::PushPull:
        // (w + 1) / 2 runs from 0 to 1, so the eye moves only towards the target, by at most 18
        // percent of the distance.
        eye += f * (dist * 0.18f * a * (w + 1.0f) * 0.5f);
        break;
    case Motion::Orbit:
        eye = target + QQuaternion::fromAxisAndAngle(kUp, a * 14.0f * w).rotatedVector(eye - target);
        break;
    case Motion::Jib:
        eye.setY(eye.y() + a * 0.9f * w);
        break;
    case Motion::Rails:
        eye += right * (a * 1.2f * w);
        // The target moves a third as far as the eye, so the view also turns a little.
        target += right * (a * 0.4f * w);
        break;
    case Motion::Still:
        break;
    }

    const QVector3D f2 = unit(target - eye);
    const QVector3D right2 = rightOf(f2);
    const QVector3D up2 = unit(QVector3D::crossProduct(right2, f2));

    View v;
    v.fovY = float(fovForLens(s.lens));
    const QQuaternion q = centreTurn(right2, up2, v.fovY, aspect, centreX, centreY);
    v.forward = unit(q.rotatedVector(f2));
    v.up = q.rotatedVector(up2);

    const float dist2 = std::max((target - eye).length(), kMinDistance);
    const float z = zoomStep(zoom, dist2);
    // Zoom travels along the line to the target, not along the turned v.forward, so the chosen
    // centre does not shift the eye.
    v.eye = eye + f2 * z;
    v.focus = std::max(dist2 - z, kMinDistance);
    finish(v, aspect);
    return v;
}

View cameraView(const Model &model, const QString &cameraName, double zoom, double centreX, double centreY,
                double aspect)
{
    const Camera cam = chooseCamera(model, cameraName);
    const QVector3D eye = cam.world.map(QVector3D());
    const QVector3D f = unit(cam.world.mapVector(QVector3D(0.0f, 0.0f, -1.0f)));
    // The camera's own up is used, so a rolled camera stays rolled, unlike in viewAt.
    const QVector3D camUp = unit(cam.world.mapVector(kUp));
    const QVector3D right = unit(QVector3D::crossProduct(f, camUp));

    float d = 5.0f;
    if (!model.talents.isEmpty()) {
        QVector3D sum;
        for (const Talent &t : model.talents)
            sum += t.position;
        d = std::max(QVector3D::dotProduct(sum / float(model.talents.size()) - eye, f), 1.0f);
    }

    View v;
    v.fovY = cam.fovY;
    const QQuaternion q = centreTurn(right, camUp, v.fovY, aspect, centreX, centreY);
    v.forward = unit(q.rotatedVector(f));
    v.up = q.rotatedVector(camUp);
    const float z = zoomStep(zoom, d);
    v.eye = eye + f * z;
    v.focus = d - z;
    finish(v, aspect);
    return v;
}

} // namespace Studio3D
