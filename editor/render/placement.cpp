/*
 * Works out where a clip's picture lands on the output and which camera looks at it. A clip's own
 * matrix is multiplied by those of its parents; flat layers then go straight to the frame, while
 * 3D ones pass through the camera view and a perspective division, and corner pins move the
 * result. The camera comes from this thread's override scope, else the process-wide live pose,
 * else a camera clip, else a default position. Clip lookups for the camera go through a per-thread
 * index when one is set for the same project.
 */
#include "editor/render/placement.h"

#include <QPolygonF>
#include <QSet>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

namespace editor {
namespace {

// The pose of the innermost override scope of this thread; null: none.
thread_local const CameraPose *t_cameraOverride = nullptr;

// The pose and its flag change together under the mutex; while active is false the pose is a
// leftover and must not be read.
struct LiveCameraOverride
{
    std::mutex mutex;
    CameraPose pose;
    bool active = false;
};

LiveCameraOverride &liveCameraOverride()
{
    static LiveCameraOverride live;
    return live;
}

// The pose in force on this thread: a scope's, else the live one. Copied
// under the lock, which is never held across other work.
bool overridePose(CameraPose &pose)
{
    // Needs no lock, as the pointer belongs to this thread. A scope wins over the live pose.
    if (t_cameraOverride) {
        pose = *t_cameraOverride;
        return true;
    }
    LiveCameraOverride &live = liveCameraOverride();
    std::lock_guard lock(live.mutex);
    if (live.active)
        pose = live.pose;
    return live.active;
}

double valueAt(const Clip &clip, int id, double t)
{
    return clip.fx->param(id).valueAt(t);
}

} // namespace

// The size a clip's placement is reckoned in, whatever size its picture is decoded at. Generators,
// missing media and media without a usable size count as filling the project frame.
QSizeF clipSourceSize(const Project &project, const Clip &clip)
{
    const Media *m = project.mediaById(clip.media);
    if (m && m->generator.isEmpty() && m->size.isValid()) {
        // isValid() accepts a zero width or height, so such sizes are caught here before they
        // reach fitSize.
        if (m->size.isEmpty())
            return QSizeF(project.size);
        return QSizeF(fitSize(m->size, project.size));
    }
    return QSizeF(project.size);
}

// Each call multiplies from the right, so a point is scaled first, then rotated about X, Y and Z,
// then moved. The anchor is left out, so children do not inherit their parent's anchor.
QMatrix4x4 layerMatrix(const Clip &clip, double frame)
{
    const double t = clip.sourceFrameAt(frame);
    QMatrix4x4 m;
    const auto [x, y] = clip.fx->positionAt(t);
    const double z = clip.fx->is3d ? valueAt(clip, PosZ, t) : 0;
    m.translate(float(x), float(y), float(z));
    m.rotate(float(valueAt(clip, Rotation, t)), 0, 0, 1);
    if (clip.fx->is3d) {
        m.rotate(float(valueAt(clip, RotY, t)), 0, 1, 0);
        m.rotate(float(-valueAt(clip, RotX, t)), 1, 0, 0);
    }
    // A negative scale becomes 0, which collapses the layer instead of mirroring it.
    const float s = float(std::max(valueAt(clip, Scale, t) / 100, 0.0));
    m.scale(s, s, s);
    return m;
}

QMatrix4x4 clipModelMatrix(const Project &project, const Clip &clip, double frame)
{
    QMatrix4x4 m = layerMatrix(clip, frame);
    const QSizeF natural = clipSourceSize(project, clip);
    const double t = clip.sourceFrameAt(frame);
    // Applied to points before the layer's own matrix: the picture's centre plus the anchor
    // becomes the origin. For a 1920x1080 source with anchor 0, pixel (960, 540) lands on the
    // clip's position.
    m.translate(float(-(valueAt(clip, AnchorX, t) + natural.width() / 2)),
                float(-(valueAt(clip, AnchorY, t) + natural.height() / 2)), 0);
    // Starts with the clip itself, so a chain of parents that loops back ends instead of running
    // forever.
    QSet<int32_t> seen{clip.id};
    for (const Clip *p = project.clip(clip.parent); p; p = project.clip(p->parent)) {
        if (seen.contains(p->id))
            break;
        seen.insert(p->id);
        m = layerMatrix(*p, frame) * m;
    }
    return m;
}

// At this distance with zoom 100 the focal length equals the depth of the plane z = 0, so layers
// there keep their size. A 1920 wide project gives 2400.
double cameraDistance(const Project &project)
{
    return 1.25 * project.size.width();
}

namespace {

thread_local const ClipIndex *t_clipIndex = nullptr;

const Clip *clipOf(const Project &project, int32_t trackId, int64_t frame)
{
    // Compared by address: an index built for another project, even an equal copy, is passed over.
    if (t_clipIndex && t_clipIndex->project() == &project)
        return t_clipIndex->clipAt(trackId, frame);
    return project.clipAt(trackId, frame);
}

} // namespace

const Clip *cameraClipAt(const Project &project, int64_t frame, bool includeDisabled)
{
    const QList<int32_t> video = project.trackIds(0);
    for (auto it = video.crbegin(); it != video.crend(); ++it) {
        const Track *track = project.track(*it);
        if (!track || track->muted)
            continue;
        const Clip *clip = clipOf(project, *it, frame);
        if (!clip || (!clip->enabled && !includeDisabled))
            continue;
        const Media *media = project.mediaById(clip->media);
        if (media && media->generator == QLatin1String("camera"))
            return clip;
    }
    return nullptr;
}

// Returns the matrix from project space to camera space and sets focal for the division by depth.
// The camera is first placed like a layer, then the matrix is inverted.
QMatrix4x4 cameraView(const Project &project, double frame, double &focal)
{
    double b = cameraDistance(project);
    QMatrix4x4 c;
    if (CameraPose pose; overridePose(pose)) {
        c.translate(float(pose.x), float(pose.y), float(pose.z - b));
        c.rotate(float(pose.pan), 0, 1, 0);
        c.rotate(float(-pose.tilt), 1, 0, 0);
        c.rotate(float(pose.roll), 0, 0, 1);
        // Zoom alters only the focal length, after b has set the position: 200 on a 1920 wide
        // project gives 4800 and doubles the picture. The floor of 0.1 keeps focal above zero.
        b *= std::max(pose.zoom / 100, 0.1);
    } else if (const Clip *cam = cameraClipAt(project, int64_t(std::floor(frame)), false)) {
        const double tc = cam->sourceFrameAt(frame);
        c.translate(float(valueAt(*cam, PosX, tc)), float(valueAt(*cam, PosY, tc)),
                    float(valueAt(*cam, PosZ, tc) - b));
        c.rotate(float(valueAt(*cam, RotY, tc)), 0, 1, 0);
        c.rotate(float(-valueAt(*cam, RotX, tc)), 1, 0, 0);
        c.rotate(float(valueAt(*cam, Rotation, tc)), 0, 0, 1);
        b *= std::max(valueAt(*cam, CamZoom, tc) / 100, 0.1);
    } else {
        c.translate(0, 0, float(-b));
    }
    focal = b;
    return c.inverted();
}

// For a flat clip it returns false and leaves matrix and focal untouched.
bool clipMatrix3D(const Project &project, const Clip &clip, double frame, QMatrix4x4 &matrix, double &focal)
{
    if (!clip.fx->is3d)
        return false;
    double f = 0;
    const QMatrix4x4 view = cameraView(project, frame, f);
    matrix = view * clipModelMatrix(project, clip, frame);
    focal = f;
    return true;
}

// Maps the pixels of a picture of pictureSize to the output. The corners come from the natural
// size, so a smaller decoded picture lands in the same place. On false, transform is unchanged and
// there is nothing to draw.
bool clipTransform(const Project &project, const Clip &clip, double frame, QSizeF pictureSize, double outputScale,
                   QTransform &transform)
{
    const QSizeF natural = clipSourceSize(project, clip);
    const double t = clip.sourceFrameAt(frame);
    const QMatrix4x4 m = clipModelMatrix(project, clip, frame);
    const double w = natural.width(), h = natural.height();
    // Project space has its origin at the frame's centre, the output at its top left; half the
    // frame is added to get from one to the other.
    const double fw = project.size.width() / 2.0, fh = project.size.height() / 2.0;
    const QVector3D corners[4] = {{0, 0, 0}, {float(w), 0, 0}, {float(w), float(h), 0}, {0, float(h), 0}};
    QPolygonF quad;
    if (!clip.fx->is3d) {
        for (const QVector3D &c : corners) {
            const QVector3D p = m.map(c);
            quad << QPointF((p.x() + fw) * outputScale, (p.y() + fh) * outputScale);
        }
    } else {
        double focal = 0;
        const QMatrix4x4 v = cameraView(project, frame, focal) * m;
        for (const QVector3D &c : corners) {
            const QVector3D p = v.map(c);
            // One corner behind the camera or closer than 1 unit drops the whole layer, since
            // dividing by such a depth would flip the corner or throw it far out.
            if (p.z() < 1)
                return false;
            quad << QPointF((p.x() * focal / p.z() + fw) * outputScale, (p.y() * focal / p.z() + fh) * outputScale);
        }
    }
    // Pins are offsets in project pixels, added after projection. The ids must run X, Y per
    // corner, in the same order as corners and source.
    for (int k = 0; k < 4; ++k)
        quad[k] += QPointF(valueAt(clip, Pin1X + 2 * k, t) * outputScale, valueAt(clip, Pin1Y + 2 * k, t) * outputScale);
    const QRectF rect(QPointF(0, 0), pictureSize);
    QPolygonF source;
    source << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
    QTransform result;
    // quadToQuad accepts a quadrilateral collapsed to a line or a point (scale 0)
    // with a singular map; such a layer covers nothing.
    if (!QTransform::quadToQuad(source, quad, result) || !result.isInvertible())
        return false;
    transform = result;
    return true;
}

// Scopes nest by remembering the pointer they replace, so they must end on the same thread in
// reverse order.
CameraOverrideScope::CameraOverrideScope(const CameraPose *pose)
    : m_previous(t_cameraOverride)
{
    t_cameraOverride = pose;
}

CameraOverrideScope::~CameraOverrideScope()
{
    t_cameraOverride = m_previous;
}

void setCameraOverride(const CameraPose *pose)
{
    LiveCameraOverride &live = liveCameraOverride();
    std::lock_guard lock(live.mutex);
    // Copied, so the caller's pose need not outlive the call.
    if (pose)
        live.pose = *pose;
    live.active = pose != nullptr;
}

bool cameraOverrideActive()
{
    CameraPose pose;
    return overridePose(pose);
}

void ClipIndex::rebuild(const Project &project)
{
    m_project = &project;
    m_tracks.clear();
    m_reach.clear();
    m_inOrder = project.clipsInOrder();
    if (!m_inOrder)
        return;
    const ClipList &clips = project.clips;
    m_reach.resize(size_t(clips.size()));
    // Chunk by chunk, each track's range put in the table once it ends.
    int32_t track = 0;
    Range range;
    for (qsizetype k = 0; k < clips.chunkCount(); ++k) {
        const auto chunk = clips.chunk(k);
        qsizetype i = clips.chunkStart(k);
        for (const Clip &c : *chunk) {
            const int64_t end = c.start + c.length;
            // The test for i == 0 is needed because the initial track value 0 says nothing about
            // the first clip's track.
            if (i == 0 || track != c.track) {
                if (i > 0)
                    m_tracks.insert(track, range);
                track = c.track;
                range = Range{i, i + 1};
                m_reach[size_t(i)] = end;
            } else {
                range.last = i + 1;
                // Clips at 0-100, 20-50 and 120-150 get 100, 100, 150. The values never fall
                // within a track, which the binary search in clipAt relies on.
                m_reach[size_t(i)] = std::max(m_reach[size_t(i - 1)], end);
            }
            ++i;
        }
    }
    // No change of track follows the last one, so its range is stored here.
    if (!clips.isEmpty())
        m_tracks.insert(track, range);
}

const Clip *ClipIndex::clipAt(int32_t trackId, int64_t frame) const
{
    if (!m_project)
        return nullptr;
    if (!m_inOrder)
        return m_project->clipAt(trackId, frame);
    const auto it = m_tracks.constFind(trackId);
    if (it == m_tracks.constEnd())
        return nullptr;
    // The first clip in list order under the frame is the first whose end
    // lies past it (the furthest end so far first passes the frame there),
    // provided it starts at or before the frame.
    const auto reach = m_reach.cbegin();
    const auto first = std::upper_bound(reach + it->first, reach + it->last, frame);
    if (first == reach + it->last)
        return nullptr;
    const Clip &c = m_project->clips.at(first - reach);
    // With the clips above, frame 110 finds the third, which starts at 120, so the frame lies in a
    // gap.
    return c.start <= frame ? &c : nullptr;
}

ClipIndexScope::ClipIndexScope(const ClipIndex *index)
    : m_previous(t_clipIndex)
{
    t_clipIndex = index;
}

ClipIndexScope::~ClipIndexScope()
{
    t_clipIndex = m_previous;
}

// The table's order is tied to the stored numbers: moving an entry would change how existing clips
// are drawn.
QPainter::CompositionMode blendCompositionMode(int blend)
{
    // Indexed by the stored blend number; anything else draws normally.
    static constexpr QPainter::CompositionMode kModes[] = {
        QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Plus,
        QPainter::CompositionMode_Multiply,   QPainter::CompositionMode_Screen,
        QPainter::CompositionMode_Overlay,    QPainter::CompositionMode_Darken,
        QPainter::CompositionMode_Lighten,    QPainter::CompositionMode_ColorDodge,
        QPainter::CompositionMode_ColorBurn,  QPainter::CompositionMode_HardLight,
        QPainter::CompositionMode_SoftLight,  QPainter::CompositionMode_Difference,
        QPainter::CompositionMode_Exclusion,
    };
    return blend >= 0 && blend < int(std::size(kModes)) ? kModes[blend] : QPainter::CompositionMode_SourceOver;
}

} // namespace editor
