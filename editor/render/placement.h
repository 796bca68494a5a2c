#pragma once

// Where a clip's picture lands on the frame: own placement, anchor,
// parents, corner pins, 3D layers and the camera.

#include "editor/model/project.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QSizeF>
#include <QTransform>

namespace editor {

// The live camera pose of the 3D panel: the parameters of a camera clip.
struct CameraPose
{
    double x = 0, y = 0, z = 0;
    double tilt = 0, pan = 0, roll = 0;
    double zoom = 100;
};

QSizeF clipSourceSize(const Project &project, const Clip &clip);
QMatrix4x4 layerMatrix(const Clip &clip, double frame);
QMatrix4x4 clipModelMatrix(const Project &project, const Clip &clip, double frame);
QMatrix4x4 cameraView(const Project &project, double frame, double &focal);
double cameraDistance(const Project &project);
bool clipMatrix3D(const Project &project, const Clip &clip, double frame, QMatrix4x4 &matrix, double &focal);
bool clipTransform(const Project &project, const Clip &clip, double frame, QSizeF pictureSize, double outputScale,
                   QTransform &transform);
// The top-most enabled (or, with includeDisabled, any) "camera" clip on an
// unmuted video track under the frame; null when there is none.
const Clip *cameraClipAt(const Project &project, int64_t frame, bool includeDisabled);

// While it lives, the placement functions on this thread see the pose (which
// must outlive it) instead of the camera clips; null: no override. A renderer
// with an override holds one around its work.
class CameraOverrideScope
{
public:
    explicit CameraOverrideScope(const CameraPose *pose);
    ~CameraOverrideScope();
    CameraOverrideScope(const CameraOverrideScope &) = delete;
    CameraOverrideScope &operator=(const CameraOverrideScope &) = delete;

private:
    const CameraPose *m_previous;
};

// Whether an override scope is alive on this thread.
bool cameraOverrideActive();

QPainter::CompositionMode blendCompositionMode(int blend);

} // namespace editor
