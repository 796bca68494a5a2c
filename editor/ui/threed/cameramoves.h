#pragma once

// The ready-made camera movements of the 3D layers panel: what each moves,
// where its keys fall and the pose at each key, and its icon.

#include "editor/render/placement.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace editor {

// The camera clip's parameter of each pose channel, in channel order
// (x, y, z, tilt, heading, roll, zoom).
extern const std::array<int, 7> kPoseParams;
double poseChannel(const CameraPose &pose, int channel);
void setPoseChannel(CameraPose &pose, int channel, double value);

enum class CameraMove {
    PushIn,
    PullOut,
    OrbitLeft,
    OrbitRight,
    CraneUp,
    CraneDown,
    PanLeft,
    PanRight,
    DollyZoom,
    FlyThrough,
    HandheldShake,
    DutchTilt
};
constexpr int kCameraMoveCount = 12;

// Untranslated texts; the panel translates them in its own context.
const char *cameraMoveText(int index);
const char *cameraMoveTip(int index);
// Moves with a key every frame or two, eased as a whole; the others have a start and an end key.
bool cameraMoveIsStepped(int index);
// The sequence frames that get keys, from start to end.
QList<int64_t> cameraMoveFrames(int index, int64_t start, int64_t end);
// The pose at frame f of a movement from start to end, starting from p0.
CameraPose cameraMovePose(int index, const CameraPose &p0, int64_t f, int64_t start, int64_t end, int fps,
                          double distance);
QIcon cameraMoveIcon(int index);

} // namespace editor
