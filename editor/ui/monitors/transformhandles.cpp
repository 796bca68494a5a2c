/*
 * Lets the user move, scale, turn, crop and pin a clip, or shift its particle source, by dragging
 * handles over the monitor picture. setClip supplies a copy of the project, a clip and the
 * playhead; clipToView turns these into the transform that painting, hit testing and dragging
 * share. mousePress picks the handle and saves the clip's effects, and each later move recomputes
 * the result from that saved state and emits changed with a merge key. Release ends the drag,
 * while keyPress puts the saved state back.
 */
#include "editor/ui/monitors/transformhandles.h"

#include "editor/render/placement.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

constexpr double kTurnReach = 26;
constexpr double kTurnHit = 8;
constexpr double kCornerHit = 7;
constexpr double kEdgeHit = 7;
constexpr double kEmitterHit = 10;
constexpr double kMinScaleReach = 2;
constexpr double kMinVisible = 95;
const QColor kAmber(245, 166, 35);
const QColor kDark(20, 20, 23);

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double clampToRange(int id, double v)
{
    const ParamInfo &info = paramInfo(id);
    return std::clamp(v, info.minimum, info.maximum);
}

// Drag results are written through here, so they are held to the parameter's own range. The frame
// is a source frame, not a timeline one.
void setAt(Animation &a, int id, int64_t frame, double v)
{
    a.params[id].setValueAt(frame, clampToRange(id, v));
}

QPen pen(const QColor &c, double width)
{
    return QPen(QBrush(c), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

// The playhead is first held inside the clip: with start 100 and length 50, a playhead of 200
// counts as 149. A length of 0 is treated as 1, which keeps the upper bound from falling below the
// start.
int64_t clampedSourceFrame(const Clip &clip, int64_t playhead)
{
    const int64_t last = clip.start + std::max<int64_t>(clip.length, 1) - 1;
    return int64_t(std::llround(clip.sourceFrameAt(double(std::clamp(playhead, clip.start, last)))));
}

TransformHandles::TransformHandles(QObject *parent)
    : QObject(parent)
{
}

void TransformHandles::setClip(const Project &project, int clipId, int64_t playhead)
{
    // A drag belongs to the clip it began on. Choosing another clip ends it, and the empty key
    // tells listeners that nothing is held; a refresh for the same clip lets the drag go on.
    if (m_drag != Drag::None && clipId != m_clip) {
        m_drag = Drag::None;
        emit dragHeld(QString());
    }
    m_project = project;
    m_clip = clipId;
    m_playhead = playhead;
    emit repaint();
}

void TransformHandles::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    emit repaint();
}

// The macro only marks the texts for translation; the lookup happens in the last line and must use
// the same context string. Drag::None gives an empty string without a lookup.
QString TransformHandles::undoText(Drag kind)
{
    const char *text = "";
    switch (kind) {
    case Drag::None:
        break;
    case Drag::Move:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Move on the monitor");
        break;
    case Drag::Scale:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Scale on the monitor");
        break;
    case Drag::Turn:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Turn on the monitor");
        break;
    case Drag::CropLeft:
    case Drag::CropTop:
    case Drag::CropRight:
    case Drag::CropBottom:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Crop on the monitor");
        break;
    case Drag::Pin:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Corner pin on the monitor");
        break;
    case Drag::Emitter:
        text = QT_TRANSLATE_NOOP("editor::TransformHandles", "Particle source on the monitor");
        break;
    }
    return *text ? QCoreApplication::translate("editor::TransformHandles", text) : QString();
}

// The clip the handles may act on, or null. It must be enabled and under the playhead, whose range
// excludes the end frame, on a track of kind 0 that is neither muted nor locked, and its media
// must exist and not be the camera generator. Clip id 0 stands for no clip.
const Clip *TransformHandles::target() const
{
    const Clip *c = m_clip ? m_project.clip(m_clip) : nullptr;
    if (!c || !c->enabled || m_playhead < c->start || m_playhead >= c->start + c->length)
        return nullptr;
    const Track *t = m_project.track(c->track);
    if (!t || t->kind != 0 || t->muted || t->locked)
        return nullptr;
    const Media *m = m_project.mediaById(c->media);
    if (!m || m->generator == QLatin1String("camera"))
        return nullptr;
    return c;
}

double TransformHandles::valueNow(const Clip &clip, int id) const
{
    return clip.fx->param(id).valueAt(clip.sourceFrameAt(double(m_playhead)));
}

// Fails without writing to the outputs when there is no target, the rectangle is empty or the clip
// has no placement. Success therefore also tells the callers that target() is not null, and they
// dereference it on that ground.
bool TransformHandles::clipToView(const QRectF &r, QSizeF *source, QTransform *transform) const
{
    const Clip *c = target();
    if (!c || r.isEmpty() || m_project.size.width() <= 0)
        return false;
    const QSizeF s = clipSourceSize(m_project, *c);
    QTransform t;
    if (!clipTransform(m_project, *c, double(m_playhead), s, 1, t))
        return false;
    // Qt applies the left factor first: source to canvas, then scale, then shift to the picture's
    // corner. A 1920 wide project shown 960 wide gives a factor of 0.5.
    const double k = r.width() / m_project.size.width();
    *source = s;
    *transform = t * QTransform::fromScale(k, k) * QTransform::fromTranslate(r.left(), r.top());
    return true;
}

// The cropped picture's corners in the view, in the order top left, top right, bottom right,
// bottom left as seen before any rotation. Hit testing, the edge table and the pin parameters rely
// on this order. Empty when there is nothing to show.
QPolygonF TransformHandles::corners(const QRectF &r) const
{
    QSizeF s;
    QTransform t;
    if (!clipToView(r, &s, &t))
        return {};
    const Clip &c = *target();
    // Crops are percentages of the source size: a left crop of 25 on a 1920 wide source puts the
    // left edge at 480.
    const QRectF cropped(QPointF(s.width() * valueNow(c, CropLeft) / 100, s.height() * valueNow(c, CropTop) / 100),
                         QPointF(s.width() * (1 - valueNow(c, CropRight) / 100),
                                 s.height() * (1 - valueNow(c, CropBottom) / 100)));
    QPolygonF mapped = t.map(QPolygonF(cropped));
    // A polygon made from a rectangle repeats its first point at the end; callers test for exactly
    // four points.
    mapped.resize(4);
    return mapped;
}

// Sits 26 view pixels beyond the middle of the top edge, on the line from the centre, so it turns
// with the clip. With the centre at (100, 100) and the edge's middle at (100, 50) it lands at
// (100, 24).
QPointF TransformHandles::turnHandle(const QRectF &r) const
{
    const QPolygonF q = corners(r);
    if (q.size() != 4)
        return {};
    const QPointF m = (q[0] + q[1]) / 2;
    const QPointF c = (q[0] + q[1] + q[2] + q[3]) / 4;
    const double d = distance(m, c);
    // A picture flattened to nothing has no outward direction, and dividing by d would fail; the
    // handle then goes straight up.
    if (d < 1e-6)
        return m - QPointF(0, kTurnReach);
    return m + kTurnReach * (m - c) / d;
}

QPointF TransformHandles::anchorPoint(const QRectF &r) const
{
    QSizeF s;
    QTransform t;
    if (!clipToView(r, &s, &t))
        return {};
    const Clip &c = *target();
    // The anchor is stored as an offset from the source's centre, hence the half size: an anchor
    // of (0, 0) is the middle of the picture.
    return t.map(QPointF(valueNow(c, AnchorX) + s.width() / 2, valueNow(c, AnchorY) + s.height() / 2));
}

// NaN means there is no particle source, since (0, 0) would be a real position. The stored values
// are percentages of the source size, so 50 and 50 is its centre.
QPointF TransformHandles::particleSource(const QRectF &r) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QSizeF s;
    QTransform t;
    if (!clipToView(r, &s, &t))
        return {nan, nan};
    const Clip &c = *target();
    const Media *m = m_project.mediaById(c.media);
    if (!m || m->generator != QLatin1String("particles"))
        return {nan, nan};
    return t.map(QPointF(valueNow(c, PartEmitX) / 100 * s.width(), valueNow(c, PartEmitY) / 100 * s.height()));
}

// The order decides which handle wins where they overlap: particle source, turn handle, corners,
// edge middles, then the inside. The small handles must come before the inside test, which would
// otherwise swallow the parts of them that lie within the picture. Distances are in view pixels,
// so the handles stay equally easy to hit at any zoom. The corner index is written only for a
// corner hit.
TransformHandles::Drag TransformHandles::hitTest(QPointF p, const QRectF &r, Qt::KeyboardModifiers modifiers,
                                                 int *corner) const
{
    if (!isActive())
        return Drag::None;
    const QPointF emitter = particleSource(r);
    if (!std::isnan(emitter.x()) && distance(emitter, p) <= kEmitterHit)
        return Drag::Emitter;
    const QPolygonF q = corners(r);
    if (q.size() != 4)
        return Drag::None;
    if (distance(turnHandle(r), p) <= kTurnHit)
        return Drag::Turn;
    for (int j = 0; j < 4; ++j) {
        if (distance(q[j], p) <= kCornerHit) {
            if (corner)
                *corner = j;
            return modifiers.testFlag(Qt::ControlModifier) ? Drag::Pin : Drag::Scale;
        }
    }
    // Edge j runs from corner j to the next one, so this order must match that of corners().
    static constexpr Drag kEdges[4] = {Drag::CropTop, Drag::CropRight, Drag::CropBottom, Drag::CropLeft};
    for (int j = 0; j < 4; ++j) {
        if (distance((q[j] + q[(j + 1) % 4]) / 2, p) <= kEdgeHit)
            return kEdges[j];
    }
    if (q.containsPoint(p, Qt::OddEvenFill))
        return Drag::Move;
    return Drag::None;
}

int TransformHandles::hover(QPointF p, const QRectF &r) const
{
    int corner = -1;
    switch (hitTest(p, r, Qt::NoModifier, &corner)) {
    case Drag::Move:
    case Drag::Emitter:
        return Qt::SizeAllCursor;
    case Drag::Scale:
    case Drag::Pin:
        // Corners 0 and 2 lie on one diagonal, 1 and 3 on the other. The clip's rotation is not
        // taken into account.
        return corner % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    case Drag::Turn:
        return Qt::PointingHandCursor;
    case Drag::CropLeft:
    case Drag::CropRight:
        return Qt::SizeHorCursor;
    case Drag::CropTop:
    case Drag::CropBottom:
        return Qt::SizeVerCursor;
    case Drag::None:
        break;
    }
    return 0;
}

// The same for every step of one drag, such as "handles:7:" followed by the drag kind's number for
// clip 7. Two drags of one kind on one clip share a key; the empty dragHeld between them marks
// where the first ended.
QString TransformHandles::mergeKey() const
{
    return QStringLiteral("handles:%1:%2").arg(m_clip).arg(int(m_drag));
}

bool TransformHandles::mousePress(QPointF p, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::LeftButton || !isActive())
        return false;
    int corner = -1;
    const Drag kind = hitTest(p, r, modifiers, &corner);
    if (kind == Drag::None)
        return false;
    m_drag = kind;
    m_corner = corner;
    m_pressPoint = p;
    // A hit requires a successful clipToView, so target() is not null here. The effects and the
    // anchor's place are both frozen at the press; later moves are measured against them.
    m_snapshot = target()->fx;
    m_pivot = anchorPoint(r);
    emit dragHeld(mergeKey());
    return true;
}

bool TransformHandles::mouseMove(QPointF p, const QRectF &r)
{
    if (m_drag == Drag::None)
        return false;
    applyDrag(p, r);
    return true;
}

bool TransformHandles::mouseRelease(QPointF p, const QRectF &r)
{
    if (m_drag == Drag::None)
        return false;
    // The final position is applied while the drag kind is still set, because applyDrag does
    // nothing for Drag::None.
    applyDrag(p, r);
    m_drag = Drag::None;
    emit dragHeld(QString());
    emit repaint();
    return true;
}

// Cancels a running drag; without one it returns false and the key is left to others. The merge
// key has to be built before m_drag is cleared, since it contains the drag kind.
bool TransformHandles::keyPress()
{
    if (m_drag == Drag::None)
        return false;
    // The owner takes back the step this drag made; no revert step is added.
    const QString key = mergeKey();
    m_drag = Drag::None;
    if (Clip *c = m_project.clip(m_clip))
        c->fx = m_snapshot;
    emit dragDropped(key);
    emit dragHeld(QString());
    emit repaint();
    return true;
}

// Works on a copy of the project and starts from the snapshot each time, so moves do not add up:
// the result depends only on the press point and the current one. Parameters are read and written
// at the same whole source frame.
void TransformHandles::applyDrag(QPointF p, const QRectF &r)
{
    const Clip *c = m_project.clip(m_clip);
    if (!c || r.isEmpty())
        return;
    const int64_t f = clampedSourceFrame(*c, m_playhead);
    Project copy = m_project;
    Clip &clip = *copy.clip(m_clip);
    clip.fx = m_snapshot;
    Animation &a = *clip.fx;
    auto old = [&](int id) { return m_snapshot.param(id).valueAt(double(f)); };
    // Canvas pixels per view pixel. A 1920 wide project shown 960 wide gives 2, so dragging 10
    // pixels moves the clip by 20.
    const double k = m_project.size.width() / r.width();
    const double dx = k * (p.x() - m_pressPoint.x());
    const double dy = k * (p.y() - m_pressPoint.y());
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Move:
        setAt(a, PosX, f, old(PosX) + dx);
        setAt(a, PosY, f, old(PosY) + dy);
        break;
    case Drag::Scale: {
        const double d0 = distance(m_pressPoint, m_pivot);
        // Scales by the ratio of distances from the anchor: pressed 100 pixels away and now at
        // 150, a scale of 100 becomes 150. A press within 2 pixels of the anchor is ignored, as
        // the ratio would explode. The result does not go below 1.
        if (d0 > kMinScaleReach)
            setAt(a, Scale, f, std::max(1.0, old(Scale) * distance(p, m_pivot) / d0));
        break;
    }
    case Drag::Turn: {
        const QPointF now = p - m_pivot, then = m_pressPoint - m_pivot;
        double delta = (std::atan2(now.y(), now.x()) - std::atan2(then.y(), then.x())) * 180 / M_PI;
        // Angles jump where atan2 wraps. From 170 to -170 degrees the raw difference is -340,
        // which this folds to 20, the short way round.
        delta = std::remainder(delta, 360.0);
        setAt(a, Rotation, f, old(Rotation) + delta);
        break;
    }
    case Drag::Pin:
        if (m_corner < 0 || m_corner > 3)
            return;
        // Relies on the pin parameters being numbered in X, Y pairs in corner order: corner 2 uses
        // Pin1X + 4 and Pin1Y + 4.
        setAt(a, Pin1X + 2 * m_corner, f, old(Pin1X + 2 * m_corner) + dx);
        setAt(a, Pin1Y + 2 * m_corner, f, old(Pin1Y + 2 * m_corner) + dy);
        break;
    case Drag::CropLeft:
    case Drag::CropTop:
    case Drag::CropRight:
    case Drag::CropBottom:
    case Drag::Emitter: {
        QSizeF s;
        QTransform t;
        if (!clipToView(r, &s, &t) || !t.isInvertible() || s.isEmpty())
            return;
        // Crop edges and the particle source follow the pointer itself, not its distance from the
        // press, so the pointer is mapped back into the source and expressed in percent. This
        // stays right when the clip is rotated or scaled.
        const QPointF src = t.inverted().map(p);
        const double x = src.x() / s.width() * 100, y = src.y() / s.height() * 100;
        // Opposite crops may add up to 95 percent, which leaves at least 5 percent visible: with
        // the right side at 30, the left stops at 65. If the opposite side already exceeds 95, the
        // result is 0.
        auto bounded = [](double v, double opposite) {
            return std::clamp(v, 0.0, std::max(0.0, kMinVisible - opposite));
        };
        if (m_drag == Drag::CropLeft)
            setAt(a, CropLeft, f, bounded(x, old(CropRight)));
        else if (m_drag == Drag::CropRight)
            setAt(a, CropRight, f, bounded(100 - x, old(CropLeft)));
        else if (m_drag == Drag::CropTop)
            setAt(a, CropTop, f, bounded(y, old(CropBottom)));
        else if (m_drag == Drag::CropBottom)
            setAt(a, CropBottom, f, bounded(100 - y, old(CropTop)));
        else {
            // Not held to 0 to 100 here; only the parameter's own range limits how far outside the
            // picture the source may go.
            setAt(a, PartEmitX, f, x);
            setAt(a, PartEmitY, f, y);
        }
        break;
    }
    }
    // A step that changes nothing (a click without a move) makes no undo step.
    if (a == c->fx)
        return;
    // c points into m_project, so the comparison above has to come before this assignment. The own
    // copy is updated before the signal goes out, so the next move is compared with this state.
    m_project = copy;
    emit changed(m_project, undoText(m_drag), mergeKey());
    emit repaint();
}

void TransformHandles::paintOver(QPainter &p, const QRectF &r)
{
    if (!isActive())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF q = corners(r);
    if (q.size() == 4) {
        p.setBrush(Qt::NoBrush);
        // The outline is drawn twice, wide and dark first and then thin and amber, so that it
        // stands out on bright and dark pictures alike. The anchor cross and the particle mark do
        // the same.
        p.setPen(pen(QColor(0, 0, 0, 140), 3));
        p.drawPolygon(q);
        p.setPen(pen(kAmber, 1.3));
        p.drawPolygon(q);
        const QPointF turn = turnHandle(r);
        p.drawLine((q[0] + q[1]) / 2, turn);
        p.setBrush(kDark);
        p.drawEllipse(turn, 5.5, 5.5);
        for (int j = 0; j < 4; ++j) {
            p.setPen(pen(kAmber, 1.5));
            p.setBrush(kDark);
            p.drawRect(QRectF(q[j] - QPointF(4.5, 4.5), QSizeF(9, 9)));
            p.setPen(pen(QColor(0, 0, 0, 160), 1));
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF((q[j] + q[(j + 1) % 4]) / 2 - QPointF(3.5, 3.5), QSizeF(7, 7)));
        }
        const QPointF a = anchorPoint(r);
        p.setBrush(Qt::NoBrush);
        auto cross = [&](QPointF c, double arm) {
            p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
            p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        };
        p.setPen(pen(QColor(0, 0, 0, 160), 3));
        cross(a, 6);
        p.setPen(pen(Qt::white, 1.2));
        cross(a, 6);
        p.drawEllipse(a, 3, 3);
    }
    const QPointF e = particleSource(r);
    if (!std::isnan(e.x())) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(0, 0, 0, 160), 3));
        p.drawEllipse(e, 8, 8);
        p.setPen(pen(QColor(60, 200, 255), 1.6));
        p.drawEllipse(e, 8, 8);
        p.drawLine(e - QPointF(12, 0), e + QPointF(12, 0));
        p.drawLine(e - QPointF(0, 12), e + QPointF(0, 12));
    }
    // Gives the painter back with the caller's pen, brush and render hints.
    p.restore();
}

} // namespace editor
