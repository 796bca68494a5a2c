/*
 * Weights a clip picture by the alpha or brightness of a matte, and works out the transform that
 * sets a picture of any pixel size into the output frame. For the transform, the corners of the
 * clip's nominal size go through its own matrix and those of its parents, and the picture is then
 * fitted to the four resulting points. No state is kept between calls. Each group of functions
 * drops out once clipstages.h finds that stage's own header.
 */
#include "editor/render/clipstages.h"

// TEMPORARY stand-ins for the look, mask and placement stages, compiled only
// while their own files are missing from the tree. They pass pictures
// through unchanged and place clips in 2D without parents' anchors or a
// camera, so that frames can be composed before those stages land.

#include <QPolygonF>

#include <algorithm>

namespace editor {

#ifndef JORV_HAVE_LOOK_STAGE
void applyLooks(QImage &, const Animation &, double, double) {}
#endif

#ifndef JORV_HAVE_MASK_STAGE
void applyMasks(QImage &, const Animation &, double, double) {}

void applyTrackMatte(QImage &picture, const QImage &matte, int type)
{
    if (type == 0 || picture.isNull())
        return;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null matte stays null here with height 0, so the loop clears every row.
    const QImage m = matte.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(picture.scanLine(y));
        if (y >= m.height()) {
            std::fill(p, p + picture.width(), 0u);
            continue;
        }
        const auto *q = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        const int w = std::min(picture.width(), m.width());
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(q[x]);
            // The weights add up to 256, so white gives exactly 255. Colours are premultiplied, so
            // a half transparent white counts as 128.
            const int l = (54 * qRed(q[x]) + 183 * qGreen(q[x]) + 19 * qBlue(q[x])) >> 8;
            // Type 1 is alpha, 2 inverted alpha, 4 inverted brightness, and other nonzero types
            // plain brightness.
            const int f = type == 1 ? a : type == 2 ? 255 - a : type == 4 ? 255 - l : l;
            const QRgb v = p[x];
            // Colour is scaled along with alpha to stay premultiplied: with f 128, a channel of
            // 200 becomes 100.
            p[x] = qRgba(qRed(v) * f / 255, qGreen(v) * f / 255, qBlue(v) * f / 255, qAlpha(v) * f / 255);
        }
    }
}
#endif

#ifndef JORV_HAVE_PLACEMENT_STAGE
QPainter::CompositionMode blendCompositionMode(int blend)
{
    switch (blend) {
    case 1: return QPainter::CompositionMode_Plus;
    case 2: return QPainter::CompositionMode_Multiply;
    case 3: return QPainter::CompositionMode_Screen;
    case 4: return QPainter::CompositionMode_Overlay;
    case 5: return QPainter::CompositionMode_Darken;
    case 6: return QPainter::CompositionMode_Lighten;
    case 7: return QPainter::CompositionMode_ColorDodge;
    case 8: return QPainter::CompositionMode_ColorBurn;
    case 9: return QPainter::CompositionMode_HardLight;
    case 10: return QPainter::CompositionMode_SoftLight;
    case 11: return QPainter::CompositionMode_Difference;
    case 12: return QPainter::CompositionMode_Exclusion;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Media without a usable size, generators and missing media count as filling the project frame.
QSizeF clipSourceSize(const Project &project, const Clip &clip)
{
    const Media *m = project.mediaById(clip.media);
    if (m && m->generator.isEmpty() && m->size.isValid() && !m->size.isEmpty())
        return QSizeF(fitSize(m->size, project.size));
    return QSizeF(project.size);
}

// No camera yet: a 3D layer is not shown as one.
bool clipMatrix3D(const Project &, const Clip &, double, QMatrix4x4 &, double &)
{
    return false;
}

// Points are scaled first, then turned, then moved, the reverse of the calls.
static QMatrix4x4 ownPlacement(const Clip &clip, double frame)
{
    const double t = clip.sourceFrameAt(frame);
    QMatrix4x4 m;
    const auto [x, y] = clip.fx.positionAt(t);
    m.translate(float(x), float(y));
    m.rotate(float(clip.fx.param(Rotation).valueAt(t)), 0, 0, 1);
    const float s = float(std::max(clip.fx.param(Scale).valueAt(t) / 100.0, 0.0));
    m.scale(s, s, s);
    return m;
}

bool clipTransform(const Project &project, const Clip &clip, double frame, QSizeF pictureSize, double outputScale,
                   QTransform &transform)
{
    const QSizeF natural = clipSourceSize(project, clip);
    const double t = clip.sourceFrameAt(frame);
    QMatrix4x4 m = ownPlacement(clip, frame);
    // Anchors count from the picture's centre. Translating last makes this act on points first, so
    // scale and rotation pivot on the anchor.
    m.translate(float(-(clip.fx.param(AnchorX).valueAt(t) + natural.width() / 2)),
                float(-(clip.fx.param(AnchorY).valueAt(t) + natural.height() / 2)));
    // Stops a loop of parents from running forever.
    QList<int32_t> seen {clip.id};
    for (const Clip *p = project.clip(clip.parent); p && !seen.contains(p->id); p = project.clip(p->parent)) {
        seen.append(p->id);
        // The parent goes on the left, to act after the child.
        m = ownPlacement(*p, frame) * m;
    }
    const QPointF corners[4] = {{0, 0}, {natural.width(), 0}, {natural.width(), natural.height()}, {0, natural.height()}};
    QPolygonF quad;
    for (int k = 0; k < 4; ++k) {
        const QPointF p = m.map(corners[k]);
        // Pins are in project pixels, added after all parents, and need their X and Y parameters
        // alternating in corner order.
        quad << QPointF((p.x() + project.size.width() / 2.0 + clip.fx.param(Pin1X + 2 * k).valueAt(t)) * outputScale,
                        (p.y() + project.size.height() / 2.0 + clip.fx.param(Pin1Y + 2 * k).valueAt(t)) * outputScale);
    }
    // A polygon made from a rectangle repeats its first point as a fifth, but quadToQuad takes
    // exactly four.
    const QPolygonF source(QRectF(QPointF(0, 0), pictureSize));
    QPolygonF from;
    from << source[0] << source[1] << source[2] << source[3];
    return QTransform::quadToQuad(from, quad, transform);
}
#endif

} // namespace editor
