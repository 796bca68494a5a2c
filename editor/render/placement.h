#pragma once

// Where a clip's picture lands on the frame: own placement, anchor,
// parents, corner pins, 3D layers and the camera.

#include "editor/model/project.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QSizeF>
#include <QTransform>

#include <vector>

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
// must outlive it) instead of the camera clips and the live pose; null: no
// override. A renderer with an override of its own holds one around its work.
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

// The live pose steered in the 3D panel, one for the whole process: while it
// is set, every placement on every thread (the players, the background
// renderer, the monitor's handles and tools) sees it instead of the camera
// clips, so what is drawn over the picture lines up with it. Null clears it.
void setCameraOverride(const CameraPose *pose);
// Whether an override is in force: the live pose, or a scope on this thread.
bool cameraOverrideActive();

// The clips of a project by track, so that finding the clip under a frame
// takes a search of one track's clips instead of a walk through all of them.
// Answers exactly as Project::clipAt does; holds on to the project, which
// must stay unchanged while the index is used.
class ClipIndex
{
public:
    void rebuild(const Project &project);
    const Project *project() const { return m_project; }
    const Clip *clipAt(int32_t trackId, int64_t frame) const;

private:
    struct Range
    {
        qsizetype first = 0;
        qsizetype last = 0;
    };
    const Project *m_project = nullptr;
    bool m_inOrder = false;
    QHash<int32_t, Range> m_tracks;
    std::vector<int64_t> m_reach; // the furthest clip end up to each clip of its track
};

// While it lives, the placement functions on this thread find clips of the
// index's project through it. A renderer holds one around its work.
class ClipIndexScope
{
public:
    explicit ClipIndexScope(const ClipIndex *index);
    ~ClipIndexScope();
    ClipIndexScope(const ClipIndexScope &) = delete;
    ClipIndexScope &operator=(const ClipIndexScope &) = delete;

private:
    const ClipIndex *m_previous;
};

QPainter::CompositionMode blendCompositionMode(int blend);

} // namespace editor
