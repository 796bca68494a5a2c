/*
 * Draws and edits the masks of one clip over the monitor picture, and moves the keys of its motion
 * path. With a tool chosen, a press, its moves and the release build a new mask; without one, the
 * press picks a part of the current mask or a motion key, moves change only working copies, and
 * the release commits. A commit edits a copy of the project, stores it as the own one and emits
 * changed(). Mouse positions are in view coordinates and mask points in picture coordinates, with
 * PictureMapping between them. A point whose coordinate is NaN splits brush strokes, and a NaN
 * handle marks a sharp corner.
 */
#include "editor/ui/monitors/maskeditor.h"

#include "common/look.h"
#include "editor/render/maskpath.h"
#include "editor/render/mediareader.h"
#include "editor/render/placement.h"
#include "editor/render/renderer.h"
#include "editor/ui/monitors/picturemapping.h"
#include "editor/ui/monitors/transformhandles.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// The reaches, the pull start and the least drag are lengths on the view, so zoom doesn't change
// them. kBrushStep is a share of the brush size instead, and kBrushSame a difference between two
// sizes.
constexpr double kCloseReach = 9;
constexpr double kPickReach = 7;
constexpr double kPullStart = 3;
constexpr double kMinDrag = 4;
constexpr double kInsertReach = 10;
constexpr double kBrushStep = 0.08;
constexpr double kBrushSame = 0.5;
// m_dragged holds one number for what is being dragged: -1 is nothing, -2 the whole mask, a small
// number a point, 1000 + i the out handle and 2000 + i the in handle of point i. So 2003 is the in
// handle of point 3. The ranges stay apart only while a mask has fewer than 1000 points.
constexpr int kWholeMask = -2;
constexpr int kOutHandle = 1000;
constexpr int kInHandle = 2000;
const QColor kOrange(245, 166, 35);
const QColor kLight(236, 237, 240);

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::MaskEditor", text);
}

bool isNan(QPointF p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The distance to the segment, not to the endless line through it. From (5, 3) to the segment (0,
// 0) - (10, 0) it is 3; from (14, 3) t is held at 1, the nearest place is the end, and it is 5.
// Two equal ends count as one point, which avoids dividing by 0.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return distance(p, a + t * ab);
}

QPen pen(const QColor &c, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(c), width, style, Qt::SquareCap, Qt::BevelJoin);
}

// Two values mean that there is nothing to grab or draw: NaN for a corner made sharp by hand, and
// (0, 0) for a point without a handle of its own.
bool hasHandle(QPointF h)
{
    return !isNan(h) && h != QPointF(0, 0);
}

void drawMaskPoint(QPainter &p, QPointF at, bool round, const QColor &fill)
{
    p.setPen(pen(Qt::black, 1));
    p.setBrush(fill);
    if (round)
        p.drawEllipse(at, 3.5, 3.5);
    else
        p.drawRect(QRectF(at - QPointF(3.5, 3.5), QSizeF(7, 7)));
}

// The ends are the two sides of one handle, and the line between them passes through the mask
// point.
void drawHandleLine(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(pen(QColor(255, 255, 255, 170), 1));
    p.drawLine(from, to);
    drawMaskPoint(p, from, true, Qt::white);
    drawMaskPoint(p, to, true, Qt::white);
}

} // namespace

MaskEditor::MaskEditor(QObject *parent)
    : QObject(parent)
{
}

// A drag survives a new project or playhead for the same clip, but not a change of clip, as its
// indices and frames would then point into other masks.
void MaskEditor::setClip(const Project &project, int clipId, int maskIndex, int64_t playhead)
{
    if (clipId != m_clip) {
        dropDrawn();
        m_pressed = false;
        m_dragged = -1;
        m_motionKey = -1;
    }
    m_project = project;
    m_clip = clipId;
    m_mask = maskIndex;
    m_playhead = playhead;
    emit repaint();
}

void MaskEditor::setTool(Tool tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    // Half-drawn points belong to the old tool and would be taken up by the new one. m_pressed is
    // cleared too, so that a release still to come makes no mask.
    dropDrawn();
    m_pulling = false;
    m_pressed = false;
    emit toolChanged(tool);
    emit repaint();
}

void MaskEditor::setShowMotionPath(bool on)
{
    m_motionPath = on;
    emit repaint();
}

QString MaskEditor::hint(Tool tool)
{
    switch (tool) {
    case Tool::NoTool:
        return {};
    case Tool::Pen:
        return tr("Click to set points, drag to curve them; click the first point or double-click to close. Esc: "
                  "stop");
    case Tool::Brush:
        return tr("Paint over the picture; with Alt the brush takes away. Esc: stop");
    case Tool::FadeLinear:
        return tr("Drag from where the picture stays to where it fades away. Esc: stop");
    case Tool::FadeRadial:
        return tr("Drag from the middle outwards: it fades away towards the edge. Esc: stop");
    case Tool::Picker:
        return tr("Click a colour in the picture: the parts of that colour are kept. Esc: stop");
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Shapes:
        return tr("Drag over the picture to draw the mask. Esc: stop");
    }
    return {};
}

const Clip *MaskEditor::clip() const
{
    return m_clip ? m_project.clip(m_clip) : nullptr;
}

// The clip's end is not part of it: start 100 and length 50 cover 100 to 149. A true result also
// means that clip() is not null, which isActive() and motionPathShown() count on.
bool MaskEditor::playheadInClip() const
{
    const Clip *c = clip();
    return c && m_playhead >= c->start && m_playhead < c->start + c->length;
}

// Null without a clip or with an index outside its list. The pointer leads into m_project, which
// each commit replaces, so it must not be used after one.
const Mask *MaskEditor::currentMask() const
{
    const Clip *c = clip();
    if (!c || m_mask < 0 || m_mask >= c->fx->masks.size())
        return nullptr;
    return &c->fx->masks.at(m_mask);
}

// Masks and motion keys are stored by source frame, so the playhead is converted from the timeline
// first.
int64_t MaskEditor::keyFrame() const
{
    const Clip *c = clip();
    return c ? clampedSourceFrame(*c, m_playhead) : 0;
}

QPolygonF MaskEditor::currentPoints() const
{
    const Mask *m = currentMask();
    return m ? m->pointsAt(double(keyFrame())) : QPolygonF();
}

// Always gives as many handles as there are points, filling up with (0, 0) when the stored list
// has another length. pressNoTool() depends on that when it indexes both lists together.
QList<QPointF> MaskEditor::currentHandles() const
{
    const Mask *m = currentMask();
    if (!m)
        return {};
    QList<QPointF> h = m->handlesAt(double(keyFrame()));
    const qsizetype n = currentPoints().size();
    if (h.size() != n)
        h = QList<QPointF>(n, QPointF(0, 0));
    return h;
}

// Hidden while a tool is in use, so its keys can't catch presses meant for drawing. One animated
// axis is enough to show the path.
bool MaskEditor::motionPathShown() const
{
    const Clip *c = clip();
    return m_motionPath && m_tool == Tool::NoTool && playheadInClip()
        && (!c->fx->param(PosX).keys.isEmpty() || !c->fx->param(PosY).keys.isEmpty());
}

// A tool makes the editor active even on a clip without masks, since the first one has to be drawn
// somehow.
bool MaskEditor::isActive() const
{
    const Clip *c = clip();
    return playheadInClip() && (m_tool != Tool::NoTool || !c->fx->masks.isEmpty() || motionPathShown());
}

void MaskEditor::dropDrawn()
{
    m_drawn.clear();
    m_drawnHandles.clear();
}

// Leaves the tool and forgets what it had begun. The early return keeps toolChanged() from being
// sent when no tool was on.
void MaskEditor::endTool()
{
    if (m_tool == Tool::NoTool)
        return;
    m_tool = Tool::NoTool;
    dropDrawn();
    m_pulling = false;
    m_pressed = false;
    emit toolChanged(Tool::NoTool);
    emit repaint();
}

// Gives the preset's corners fitted to the rectangle. The same points serve the preview in
// paintTool() and the mask made on release, so the two agree as long as both use the same box. The
// flag tells whether they are to be joined by a smooth curve, which is so for the heart alone.
QPolygonF MaskEditor::presetPoints(Preset preset, const QRectF &rect, bool *curved)
{
    if (curved)
        *curved = false;
    const QPointF c = rect.center();
    const double a = rect.width() / 2, b = rect.height() / 2;
    QPolygonF out;
    // Takes coordinates from -1 to 1 around the centre. In a box 200 wide and 100 high, (0.34, -1)
    // lies 34 right of the centre and 50 above it.
    auto scaled = [&](std::initializer_list<QPointF> list) {
        for (const QPointF &q : list)
            out << c + QPointF(a * q.x(), b * q.y());
    };
    switch (preset) {
    case Preset::RoundedRectangle: {
        // The shorter side sets the radius, so the corners are round and not oval: a box of 100 by
        // 50 gets 10.
        const double r = 0.2 * std::min(rect.width(), rect.height());
        const QPointF centres[4] = {{rect.right() - r, rect.top() + r},
                                    {rect.right() - r, rect.bottom() - r},
                                    {rect.left() + r, rect.bottom() - r},
                                    {rect.left() + r, rect.top() + r}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                // Each corner is a quarter turn in five points, 20 in all. Corner 0 runs from -90
                // to 0 degrees, and the centres are listed clockwise from the top right to match,
                // so the outline never crosses itself.
                const double t = (i + j * 0.25) * M_PI / 2 - M_PI / 2;
                out << centres[i] + r * QPointF(std::cos(t), std::sin(t));
            }
        break;
    }
    case Preset::Triangle:
        out << QPointF(c.x(), rect.top()) << rect.bottomRight() << rect.bottomLeft();
        break;
    case Preset::Star:
        for (int i = 0; i < 10; ++i) {
            const double t = 2 * M_PI * i / 10 - M_PI / 2;
            // Outer and inner tips take turns, starting at the top. The inner ones lie at 0.42 of
            // the half width and half height.
            const double k = i % 2 == 0 ? 1 : 0.42;
            out << QPointF(c.x() + a * k * std::cos(t), c.y() + b * k * std::sin(t));
        }
        break;
    case Preset::Hexagon:
        for (int i = 0; i < 6; ++i) {
            const double t = 2 * M_PI * i / 6;
            out << QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t));
        }
        break;
    case Preset::Heart:
        if (curved)
            *curved = true;
        scaled({{0, -0.45},
                {0.45, -0.95},
                {0.95, -0.5},
                {0.7, 0.2},
                {0, 0.95},
                {-0.7, 0.2},
                {-0.95, -0.5},
                {-0.45, -0.95}});
        break;
    case Preset::Cross:
        scaled({{-0.34, -1},
                {0.34, -1},
                {0.34, -0.34},
                {1, -0.34},
                {1, 0.34},
                {0.34, 0.34},
                {0.34, 1},
                {-0.34, 1},
                {-0.34, 0.34},
                {-1, 0.34},
                {-1, -0.34},
                {-0.34, -0.34}});
        break;
    }
    return out;
}

// Twelve points, one for each 30 degrees, starting at the right. They look like an ellipse only
// when joined smoothly, so mouseRelease() sets the curved flag with them.
QPolygonF MaskEditor::ellipsePoints(const QRectF &rect)
{
    QPolygonF out;
    const QPointF c = rect.center();
    for (int i = 0; i < 12; ++i)
        out << c
                + QPointF(rect.width() / 2 * std::cos(2 * M_PI * i / 12),
                          rect.height() / 2 * std::sin(2 * M_PI * i / 12));
    return out;
}

// Averages the colours around a place in the clip's own picture, before masks or effects. An
// invalid colour means that none could be taken: no file, a failed read, or a place too far
// outside. Callers test isValid().
QColor MaskEditor::pickColour(QPointF picture) const
{
    const Clip *c = clip();
    const Media *m = c ? m_project.mediaById(c->media) : nullptr;
    if (!m || !m->generator.isEmpty())
        return {};
    // The renderer's rule: local regular files only, relative to the project folder.
    const QString path = localMediaPath(m->path, m_mediaFolder);
    if (path.isEmpty() || !isLocalMediaFile(path))
        return {};
    const QSizeF source = clipSourceSize(m_project, *c);
    const int64_t us = keyFrame() * 1000000 / std::max(1, m_project.fps);
    const QImage image = decodeVideoFrame(path, us, source.toSize()).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int w = image.width(), h = image.height();
    // Picture coordinates have their origin in the middle and are measured in source size, while
    // the decoded image may differ from it. With a source 1920 wide and an image 960 wide, x = 480
    // becomes 480 + 240 = 720.
    const int px = int(w * 0.5 + w * picture.x() / std::max(source.width(), 1.0));
    const int py = int(h * 0.5 + h * picture.y() / std::max(source.height(), 1.0));
    int r = 0, g = 0, b = 0, n = 0;
    // Up to 25 pixels are averaged to even out noise. At the border those outside are left out and
    // n counts the rest; with none left the division below would fail, hence the test for 0.
    for (int y = py - 2; y <= py + 2; ++y)
        for (int x = px - 2; x <= px + 2; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;
            const QRgb v = image.pixel(x, y);
            r += qRed(v);
            g += qGreen(v);
            b += qBlue(v);
            ++n;
        }
    if (n == 0)
        return {};
    return QColor(r / n, g / n, b / n, 255);
}

// Writes a shape into the current mask at the playhead's source frame. The edit is made on a copy
// and nothing changes if the clip or the mask is missing. Points and handles must belong together
// by index.
void MaskEditor::commitShape(const QPolygonF &points, const QList<QPointF> &handles, const QString &what)
{
    Project copy = m_project;
    Clip *c = copy.clip(m_clip);
    if (!c || m_mask < 0 || m_mask >= c->fx->masks.size())
        return;
    Mask &mask = c->fx->masks[m_mask];
    mask.setShapeAt(keyFrame(), points, mask.keyed, &handles);
    m_project = copy;
    emit changed(m_project, what, QString());
    emit repaint();
}

// Appends the mask, makes it the current one and then leaves the tool. maskCreated() goes out
// before changed(), so listeners learn the index first and get the project that contains the mask
// after that.
void MaskEditor::addMask(const Mask &mask, const QString &what)
{
    Project copy = m_project;
    Clip *c = copy.clip(m_clip);
    if (!c)
        return;
    c->fx->masks.append(mask);
    m_mask = int(c->fx->masks.size()) - 1;
    m_project = copy;
    dropDrawn();
    emit maskCreated(m_mask);
    emit changed(m_project, what, QString());
    endTool();
    emit repaint();
}

void MaskEditor::newMask(const QPolygonF &points, bool curved, const QList<QPointF> &handles)
{
    Mask m;
    m.smooth = curved;
    // Has to come before addMask(): the pen passes m_drawn itself by reference, and addMask()
    // clears it.
    m.setShapeAt(keyFrame(), points, false, &handles);
    addMask(m, tr("New mask"));
}

QList<int64_t> MaskEditor::motionKeyFrames() const
{
    const Clip *c = clip();
    QList<int64_t> frames;
    if (!c)
        return frames;
    for (int id : {int(PosX), int(PosY)})
        for (const Keyframe &k : c->fx->param(id).keys)
            frames << k.frame;
    // Both axes may have a key at the same frame, which should give one handle on the path.
    // std::unique drops only neighbours, so the list is sorted first.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// Follows the clip's anchor point through its transform at a timeline frame and then onto the
// view. Callers test for NaN, which stands for no clip or no transform.
QPointF MaskEditor::anchorOnView(int64_t frame, const QRectF &r) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Clip *c = clip();
    if (!c)
        return {nan, nan};
    const QSizeF s = clipSourceSize(m_project, *c);
    QTransform t;
    if (!clipTransform(m_project, *c, double(frame), s, 1.0, t))
        return {nan, nan};
    // The parameters are read at the source frame, while clipTransform() takes the timeline frame.
    const double src = c->sourceFrameAt(double(frame));
    const QPointF canvas = t.map(QPointF(c->fx->param(AnchorX).valueAt(src) + s.width() / 2,
                                         c->fx->param(AnchorY).valueAt(src) + s.height() / 2));
    // One scale serves both axes: a project 1920 wide in a view 960 wide gives 0.5, so canvas
    // (960, 540) lands 480 right of and 270 below the view's corner. A width below 2 counts as 1
    // to avoid dividing by 0.
    const double pw = m_project.size.width() < 2 ? 1 : m_project.size.width();
    return r.topLeft() + canvas * (r.width() / pw);
}

// Builds the outline both for drawing and for the hit test in pressNoTool(), so what is seen is
// what can be grabbed. Fades and colour masks have no outline here and give an empty path.
QPainterPath MaskEditor::maskPathOnView(const Mask &mask, const QPolygonF &points, const QList<QPointF> &handles,
                                        const PictureMapping &map) const
{
    QPolygonF view;
    for (const QPointF &q : points)
        view << map.toView(q);
    switch (mask.shapeKind()) {
    case MaskKind::Brush:
        return strokePath(view, map.lengthScale() * mask.brush);
    case MaskKind::Shape: {
        const bool path = mask.useKind() == MaskUse::Path;
        // An open path needs two points, a closed shape three.
        if (view.size() < (path ? 2 : 3))
            return {};
        QList<QPointF> h;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPointF k = i < handles.size() ? handles.at(i) : QPointF(0, 0);
            // A handle is an offset, so it can't be mapped by itself. Its end is mapped and the
            // mapped point taken off again, while NaN and (0, 0) pass through unchanged to keep
            // their meaning.
            h << (hasHandle(k) ? map.toView(points.at(i) + k) - view.at(i) : k);
        }
        return path ? bezierPath(view, h, mask.smooth) : maskShapePath(view, h, mask.smooth);
    }
    case MaskKind::StraightFade:
    case MaskKind::RoundFade:
    case MaskKind::Color:
        break;
    }
    return {};
}

// True means that the press is used up. Rectangles, presets and fades remember view positions and
// are converted on release; the pen and the brush convert each point at once.
bool MaskEditor::mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!isActive())
        return false;
    m_mouse = pos;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    QPointF picture;
    const bool maps = map.fromView(pos, &picture);
    switch (m_tool) {
    case Tool::NoTool:
        return pressNoTool(pos, r, button, modifiers, map);
    case Tool::Pen:
        if (button == Qt::RightButton) {
            // A right click closes the outline from three points on. With fewer it is still used
            // up, and the drawing stays open.
            if (m_drawn.size() >= 3)
                newMask(m_drawn, true, m_drawnHandles);
            return true;
        }
        // Tested before a point is added, so that closing leaves no extra point on top of the
        // first.
        if (m_drawn.size() >= 3 && distance(map.toView(m_drawn.first()), pos) <= kCloseReach) {
            newMask(m_drawn, true, m_drawnHandles);
            return true;
        }
        if (maps) {
            m_drawn << picture;
            m_drawnHandles << QPointF(0, 0);
            // While this is set, mouseMove() bends the new point. The handle starts as (0, 0), so
            // a plain click leaves none.
            m_pulling = true;
            m_pressPos = pos;
        }
        emit repaint();
        return true;
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Shapes:
    case Tool::FadeLinear:
    case Tool::FadeRadial:
        m_pressed = true;
        m_pressPos = m_dragEnd = pos;
        return true;
    case Tool::Brush:
        if (maps) {
            // A new stroke replaces what was drawn before. Alt is read once at the press, so
            // letting go of it halfway doesn't change the stroke.
            m_drawn = QPolygonF() << picture;
            m_drawnHandles.clear();
            m_takeAway = modifiers.testFlag(Qt::AltModifier);
            m_pressed = true;
        }
        emit repaint();
        return true;
    case Tool::Picker:
        if (maps) {
            const QColor colour = pickColour(picture);
            if (colour.isValid()) {
                Mask m;
                m.kind = int(MaskKind::Color);
                m.color = colour;
                m.softOut = 2;
                m.setShapeAt(keyFrame(), QPolygonF() << picture, false, nullptr);
                addMask(m, tr("Colour mask"));
            } else {
                emit message(tr("The colour can be taken only from a clip made from a file."));
            }
        }
        return true;
    }
    return false;
}

// Tries the targets from the most specific to the least: motion keys, handles, points, then the
// body of the mask. The order matters where they overlap, since a handle close to its point could
// not be reached if points came first.
bool MaskEditor::pressNoTool(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             const PictureMapping &map)
{
    const Clip *c = clip();
    if (motionPathShown() && button == Qt::LeftButton) {
        for (int64_t f : motionKeyFrames()) {
            const QPointF at = anchorOnView(c->sequenceFrameOf(double(f)), r);
            if (!isNan(at) && distance(at, pos) <= kPickReach) {
                // Keeps the key's source frame, not its place in the list, as releaseNoTool()
                // writes the value back by frame.
                m_motionKey = f;
                m_motionPress = m_motionNow = pos;
                return true;
            }
        }
    }
    const Mask *mask = currentMask();
    const QPolygonF points = currentPoints();
    if (!mask || points.isEmpty())
        return false;
    // The drag works on these copies, which paintMasks() shows instead of the stored shape, so
    // dropping the drag needs no repair of the project.
    m_working = points;
    m_workingHandles = currentHandles();
    m_moved = false;
    m_altHandle = false;
    map.fromView(pos, &m_previousPicture);
    const MaskKind kind = mask->shapeKind();
    if (kind == MaskKind::Shape) {
        // A handle is stored once and has two ends, point + h and point - h. Each end gets its own
        // range in m_dragged, as they turn a mouse position into h with opposite signs.
        for (int i = 0; i < m_working.size(); ++i) {
            const QPointF h = m_workingHandles.at(i);
            if (!hasHandle(h))
                continue;
            if (distance(map.toView(m_working[i] + h), pos) <= kPickReach) {
                m_dragged = kOutHandle + i;
                return true;
            }
            if (distance(map.toView(m_working[i] - h), pos) <= kPickReach) {
                m_dragged = kInHandle + i;
                return true;
            }
        }
    }
    // Brush strokes have too many points to grab one by one, so they are moved only as a whole.
    if (kind != MaskKind::Brush) {
        for (int i = 0; i < m_working.size(); ++i) {
            if (isNan(m_working[i]) || distance(map.toView(m_working[i]), pos) > kPickReach)
                continue;
            if (kind != MaskKind::Shape) {
                m_dragged = i;
            } else if (modifiers.testFlag(Qt::ControlModifier) && m_working.size() > 3) {
                m_working.remove(i);
                m_workingHandles.remove(i);
                commitShape(m_working, m_workingHandles, tr("Remove a mask point"));
            } else if (!modifiers.testFlag(Qt::AltModifier)) {
                m_dragged = i;
            } else {
                // Alt pulls a handle out of the point. Whether that was a pull or just a click is
                // known only at the release, which then looks at m_altHandle and m_moved.
                m_dragged = kOutHandle + i;
                m_altHandle = true;
            }
            return true;
        }
    }
    bool hit = false;
    if (kind == MaskKind::Shape || kind == MaskKind::Brush) {
        const QPainterPath outline = maskPathOnView(*mask, m_working, m_workingHandles, map);
        if (mask->useKind() == MaskUse::Path && kind == MaskKind::Shape) {
            QPainterPathStroker stroker;
            // A path has no inside, so its line is widened to 14, which is 7 to each side and
            // equal to kPickReach.
            stroker.setWidth(14);
            hit = stroker.createStroke(outline).contains(pos);
        } else {
            hit = outline.contains(pos);
        }
    } else if (kind == MaskKind::RoundFade && m_working.size() >= 2) {
        const QPointF centre = map.toView(m_working[0]);
        hit = distance(pos, centre) <= distance(centre, map.toView(m_working[1]));
    } else if (kind == MaskKind::StraightFade && m_working.size() >= 2) {
        hit = segmentDistance(pos, map.toView(m_working[0]), map.toView(m_working[1])) <= kPickReach;
    }
    // Shift takes hold of the whole mask from anywhere, which helps when it is tiny or has no area
    // to click.
    if (hit || modifiers.testFlag(Qt::ShiftModifier)) {
        m_dragged = kWholeMask;
        return true;
    }
    return false;
}

// Updates only what is being drawn or dragged; nothing is committed here. m_mouse is stored before
// the activity test so that the brush ring and the pen's loose end start from the newest position.
bool MaskEditor::mouseMove(QPointF pos, const QRectF &r)
{
    m_mouse = pos;
    if (!isActive())
        return false;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    QPointF picture;
    const bool maps = map.fromView(pos, &picture);
    switch (m_tool) {
    case Tool::NoTool:
        if (m_motionKey >= 0) {
            m_motionNow = pos;
            emit repaint();
            return true;
        }
        if (m_dragged == -1)
            return false;
        if (!maps)
            return true;
        m_moved = true;
        // The whole mask moves by the step since the last event, so m_previousPicture has to
        // follow each time. Handles are offsets and move along by themselves, and the NaN breaks
        // between strokes are skipped.
        if (m_dragged == kWholeMask) {
            for (QPointF &q : m_working)
                if (!isNan(q))
                    q += picture - m_previousPicture;
            m_previousPicture = picture;
        } else if (m_dragged >= kInHandle) {
            m_workingHandles[m_dragged - kInHandle] = m_working[m_dragged - kInHandle] - picture;
        } else if (m_dragged >= kOutHandle) {
            m_workingHandles[m_dragged - kOutHandle] = picture - m_working[m_dragged - kOutHandle];
        } else {
            m_working[m_dragged] = picture;
        }
        emit repaint();
        return true;
    case Tool::Pen:
        if (m_drawn.isEmpty())
            return false;
        // Small shakes of the hand up to 3 must not turn a click into a curve.
        if (m_pulling && distance(pos, m_pressPos) > kPullStart && maps)
            m_drawnHandles.last() = picture - m_drawn.last();
        emit repaint();
        return true;
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Shapes:
    case Tool::FadeLinear:
    case Tool::FadeRadial:
        if (!m_pressed)
            return false;
        m_dragEnd = pos;
        emit repaint();
        return true;
    case Tool::Brush:
        // Points closer together than 0.08 of the brush size are left out: with a brush of 50, one
        // for each 4 units of the picture. That keeps strokes short without visible gaps.
        if (m_pressed && maps && (m_drawn.isEmpty() || distance(picture, m_drawn.last()) >= kBrushStep * brushSize))
            m_drawn << picture;
        emit repaint();
        return true;
    case Tool::Picker:
        return false;
    }
    return false;
}

// Asks for a clip only, not for isActive(), so a drag can still be finished after the playhead has
// left the clip.
bool MaskEditor::mouseRelease(QPointF pos, const QRectF &r)
{
    if (!clip())
        return false;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    switch (m_tool) {
    case Tool::NoTool:
        return releaseNoTool(pos, r);
    case Tool::Pen:
        m_pulling = false;
        emit repaint();
        return !m_drawn.isEmpty();
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Shapes:
    case Tool::FadeLinear:
    case Tool::FadeRadial: {
        if (!m_pressed)
            return false;
        m_pressed = false;
        m_dragEnd = pos;
        const bool fade = m_tool == Tool::FadeLinear || m_tool == Tool::FadeRadial;
        const QRectF box = QRectF(m_pressPos, pos).normalized();
        // A fade may run straight across or down, so only its length counts. Shapes need at least
        // 4 on both sides, or they would have no area.
        if (distance(pos, m_pressPos) >= kMinDrag && (fade || (box.width() >= kMinDrag && box.height() >= kMinDrag))) {
            QPolygonF view;
            bool curved = false;
            if (m_tool == Tool::Rectangle)
                view << box.topLeft() << box.topRight() << box.bottomRight() << box.bottomLeft();
            else if (m_tool == Tool::Ellipse)
                view = ellipsePoints(box), curved = true;
            else if (m_tool == Tool::Shapes)
                view = presetPoints(preset, box, &curved);
            else {
                // A fade is its start and its end; a round one gets a third point halfway as the
                // inner edge. Dragged from (100, 100) to (200, 100), it has an outer radius of 100
                // and an inner one of 50.
                view << m_pressPos << pos;
                if (m_tool == Tool::FadeRadial)
                    view << (m_pressPos + pos) / 2;
            }
            QPolygonF picture;
            for (const QPointF &v : view) {
                QPointF q;
                // One point that can't be mapped stops the loop, and the sizes then differ, so no
                // mask is made from part of a shape.
                if (!map.fromView(v, &q))
                    break;
                picture << q;
            }
            if (!view.isEmpty() && picture.size() == view.size()) {
                if (!fade) {
                    newMask(picture, curved, {});
                } else {
                    Mask m;
                    m.kind = int(m_tool == Tool::FadeLinear ? MaskKind::StraightFade : MaskKind::RoundFade);
                    m.smooth = false;
                    m.setShapeAt(keyFrame(), picture, false, nullptr);
                    addMask(m, m_tool == Tool::FadeLinear ? tr("Straight fade mask") : tr("Round fade mask"));
                }
            }
        }
        emit repaint();
        return true;
    }
    case Tool::Brush: {
        if (!m_pressed)
            return false;
        m_pressed = false;
        const QPolygonF stroke = m_drawn;
        dropDrawn();
        if (stroke.isEmpty())
            return true;
        const int mode = int(m_takeAway ? MaskMode::Subtract : MaskMode::Add);
        const Mask *mask = currentMask();
        // A further stroke joins the current mask if that is a brush mask with the same mode and
        // nearly the same size, since mode and size are stored once for the whole mask. A NaN
        // point between the strokes keeps them from being linked by a line.
        if (mask && mask->shapeKind() == MaskKind::Brush && mask->mode == mode
            && std::abs(mask->brush - brushSize) < kBrushSame) {
            QPolygonF joined = currentPoints();
            joined << QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
            joined << stroke;
            commitShape(joined, {}, tr("Paint the mask"));
            return true;
        }
        Mask m;
        m.kind = int(MaskKind::Brush);
        m.mode = mode;
        m.brush = brushSize;
        m.smooth = false;
        m.setShapeAt(keyFrame(), stroke, false, nullptr);
        // Does not go through addMask(), which would leave the tool. The brush stays on, and the
        // next stroke can join the mask made here.
        Project copy = m_project;
        Clip *c = copy.clip(m_clip);
        c->fx->masks.append(m);
        m_mask = int(c->fx->masks.size()) - 1;
        m_project = copy;
        emit maskCreated(m_mask);
        emit changed(m_project, tr("Paint the mask"), QString());
        emit repaint();
        return true;
    }
    case Tool::Picker:
        return false;
    }
    return false;
}

// Commits what pressNoTool() began. m_dragged is cleared before any signal goes out, so a repaint
// during the commit shows the stored shape and not the working copy.
bool MaskEditor::releaseNoTool(QPointF pos, const QRectF &r)
{
    if (m_dragged != -1) {
        const int dragged = m_dragged;
        m_dragged = -1;
        const int64_t f = keyFrame();
        // An Alt click without a move switches the corner: a sharp one goes back to (0, 0), and
        // any other one becomes sharp, losing its handle.
        if (m_altHandle && !m_moved) {
            QList<QPointF> handles = m_workingHandles;
            QPointF &h = handles[dragged - kOutHandle];
            h = isNan(h) ? QPointF(0, 0) : QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
            commitShape(currentPoints(), handles, tr("Sharp or round mask point"));
            return true;
        }
        // A click without a move must not write a shape, as that would send a change for nothing.
        if (!m_moved) {
            emit repaint();
            return true;
        }
        const Mask *mask = currentMask();
        // A colour mask takes a new colour where its point was dropped. If none can be read there,
        // the commit below moves the point and keeps the old colour.
        if (mask && mask->shapeKind() == MaskKind::Color && !m_working.isEmpty()) {
            const QColor colour = pickColour(m_working.first());
            if (colour.isValid()) {
                Project copy = m_project;
                Mask &m = copy.clip(m_clip)->fx->masks[m_mask];
                m.color = colour;
                const QList<QPointF> none;
                m.setShapeAt(f, m_working, m.keyed, &none);
                m_project = copy;
                emit changed(m_project, tr("Change mask"), QString());
                emit repaint();
                return true;
            }
        }
        commitShape(m_working, m_workingHandles, dragged >= kOutHandle ? tr("Curve a mask point") : tr("Change mask"));
        return true;
    }
    if (m_motionKey >= 0) {
        const int64_t key = m_motionKey;
        m_motionKey = -1;
        const double pw = m_project.size.width() < 2 ? 1 : m_project.size.width();
        // From the view back to project pixels: with a project 1920 wide in a view 960 wide, a
        // move of 10 becomes 20. Moves that come to less than 0.5 in total count as a click.
        const QPointF d = (pos - m_motionPress) * (pw / std::max(r.width(), 1.0));
        if (std::abs(d.x()) + std::abs(d.y()) < 0.5) {
            emit repaint();
            return true;
        }
        Project copy = m_project;
        Animation &a = *copy.clip(m_clip)->fx;
        // Only an axis that already has keys is changed, so dragging the path never starts to
        // animate the other one.
        if (!a.params[PosX].keys.isEmpty())
            a.params[PosX].setValueAt(key, a.params[PosX].valueAt(double(key)) + d.x());
        if (!a.params[PosY].keys.isEmpty())
            a.params[PosY].setValueAt(key, a.params[PosY].valueAt(double(key)) + d.y());
        m_project = copy;
        emit changed(m_project, tr("Move a point of the motion path"), QString());
        emit repaint();
        return true;
    }
    return false;
}

bool MaskEditor::mouseDoubleClick(QPointF pos, const QRectF &r)
{
    if (!isActive())
        return false;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    if (m_tool == Tool::Pen) {
        if (m_drawn.size() <= 2)
            return false;
        // A double click arrives as a press first, which has already added a point at this place,
        // so that one is taken off. With just three points it stays, as fewer make no shape: four
        // become three, and three stay three.
        if (m_drawn.size() > 3) {
            m_drawn.removeLast();
            m_drawnHandles.removeLast();
        }
        newMask(m_drawn, true, m_drawnHandles);
        return true;
    }
    const Mask *mask = currentMask();
    if (m_tool != Tool::NoTool || !mask || mask->shapeKind() != MaskKind::Shape)
        return false;
    QPolygonF points = currentPoints();
    QList<QPointF> handles = currentHandles();
    const qsizetype n = points.size();
    int best = -1;
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        // The last point is joined to the first by the remainder, so the closing side can be split
        // as well. Straight sides are measured even where the mask is drawn curved.
        const double d = segmentDistance(pos, map.toView(points[i]), map.toView(points[(i + 1) % n]));
        if (d < least) {
            least = d;
            best = i;
        }
    }
    QPointF picture;
    if (best < 0 || least > kInsertReach || !map.fromView(pos, &picture))
        return false;
    // Point and handle go in at the same index to keep the lists in step. On the closing side best
    // + 1 is the end of the list, so the point is appended.
    points.insert(best + 1, picture);
    handles.insert(best + 1, QPointF(0, 0));
    commitShape(points, handles, tr("Add a mask point"));
    return true;
}

// Leaves the tool first, and drops a drag only when no tool is on. A false result means there was
// nothing to stop.
bool MaskEditor::keyPress()
{
    if (m_tool != Tool::NoTool) {
        endTool();
        return true;
    }
    // A point or mask drag in progress is dropped; nothing was committed yet.
    if (m_dragged != -1 || m_motionKey >= 0) {
        m_dragged = -1;
        m_motionKey = -1;
        emit repaint();
        return true;
    }
    return false;
}

// Draws the motion path first, then the masks, then the tool, so that what is being drawn lies on
// top.
void MaskEditor::paintOver(QPainter &p, const QRectF &r)
{
    if (!isActive())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const PictureMapping map(m_project, clip(), m_playhead, r);
    if (motionPathShown())
        paintMotionPath(p, r);
    paintMasks(p, map);
    paintTool(p, r, map);
    p.restore();
}

void MaskEditor::paintMotionPath(QPainter &p, const QRectF &r)
{
    const Clip *c = clip();
    const int64_t n = std::max<int64_t>(1, c->length);
    // Thins out long clips: 3000 frames are sampled at each fifth, which gives 600 samples, while
    // anything below 1200 frames is sampled in full.
    const int64_t s = std::max<int64_t>(1, n / 600);
    QPolygonF samples;
    for (int64_t f = c->start; f < c->start + c->length; f += s) {
        const QPointF q = anchorOnView(f, r);
        if (!isNan(q))
            samples << q;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0, 0, 0, 150), 3));
    p.drawPolyline(samples);
    QColor orange = kOrange;
    orange.setAlpha(200);
    p.setPen(pen(orange, 1.3));
    p.drawPolyline(samples);
    // Dots show the speed by their spacing. In effect they appear for clips of up to 400 frames,
    // as longer ones give more samples than this allows.
    if (n / s <= 400) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        for (const QPointF &q : samples)
            p.drawEllipse(q, 1.4, 1.4);
    }
    const int64_t now = keyFrame();
    for (int64_t f : motionKeyFrames()) {
        QPointF at = anchorOnView(c->sequenceFrameOf(double(f)), r);
        if (isNan(at))
            continue;
        // The dragged key moves with the mouse, but the path keeps its old course until the
        // release has changed the project.
        if (f == m_motionKey)
            at += m_motionNow - m_motionPress;
        p.setPen(pen(Qt::black, 1));
        p.setBrush(f == now || f == m_motionKey ? kOrange : kLight);
        p.drawRect(QRectF(at - QPointF(4, 4), QSizeF(8, 8)));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kOrange, 1.5));
    const QPointF head = anchorOnView(m_playhead, r);
    if (!isNan(head))
        p.drawEllipse(head, 6, 6);
}

void MaskEditor::paintMasks(QPainter &p, const PictureMapping &map)
{
    const Clip *c = clip();
    const double f = double(keyFrame());
    for (int i = 0; i < c->fx->masks.size(); ++i) {
        const Mask &mask = c->fx->masks.at(i);
        const bool current = i == m_mask;
        QPolygonF points = mask.pointsAt(f);
        QList<QPointF> handles = mask.handlesAt(f);
        // An unfinished drag is shown from the working copies; the other masks come from the
        // project at the same source frame.
        if (current && m_dragged != -1) {
            points = m_working;
            handles = m_workingHandles;
        }
        if (handles.size() != points.size())
            handles = QList<QPointF>(points.size(), QPointF(0, 0));
        if (points.isEmpty())
            continue;
        QPolygonF view;
        for (const QPointF &q : points)
            view << map.toView(q);
        const QPen maskPen = current ? pen(kOrange, 1.6) : pen(QColor(200, 200, 205, 150), 1, Qt::DashLine);
        const QColor penColour = maskPen.color();
        p.setBrush(Qt::NoBrush);
        switch (mask.shapeKind()) {
        case MaskKind::Shape:
        case MaskKind::Brush: {
            const QPainterPath outline = maskPathOnView(mask, points, handles, map);
            if (mask.shapeKind() == MaskKind::Brush) {
                QColor fill = kOrange;
                fill.setAlpha(current ? 60 : 30);
                p.fillPath(outline, fill);
            }
            p.setPen(pen(QColor(0, 0, 0, 160), 3));
            p.drawPath(outline);
            p.setPen(maskPen);
            p.drawPath(outline);
            break;
        }
        case MaskKind::StraightFade:
            if (view.size() >= 2) {
                p.setPen(pen(QColor(0, 0, 0, 160), 3));
                p.drawLine(view[0], view[1]);
                p.setPen(maskPen);
                p.drawLine(view[0], view[1]);
                // Turns the direction by a quarter to draw the edges of the fade: for (3, 4) the
                // length is 5 and the edge reaches (-1600, 1200) to each side. Two points in one
                // place count as length 1, so nothing is divided by 0.
                QPointF d = view[1] - view[0];
                const double len = std::max(1.0, std::hypot(d.x(), d.y()));
                const QPointF across = QPointF(-d.y(), d.x()) / len * 2000;
                p.setPen(pen(penColour, 1, Qt::DashLine));
                p.drawLine(view[0] - across, view[0] + across);
                p.setPen(pen(penColour, 1, Qt::DotLine));
                p.drawLine(view[1] - across, view[1] + across);
            }
            break;
        case MaskKind::RoundFade:
            if (view.size() >= 2) {
                const double outer = distance(view[0], view[1]);
                p.setPen(pen(QColor(0, 0, 0, 160), 3));
                p.drawEllipse(view[0], outer, outer);
                p.setPen(pen(penColour, 1, Qt::DotLine));
                p.drawEllipse(view[0], outer, outer);
                if (view.size() >= 3) {
                    // The third point sets the inner radius, the second the outer one.
                    const double inner = distance(view[0], view[2]);
                    p.setPen(maskPen);
                    p.drawEllipse(view[0], inner, inner);
                }
            }
            break;
        case MaskKind::Color:
            p.setPen(pen(Qt::black, 3));
            p.setBrush(mask.color.isValid() ? mask.color : QColor(Qt::gray));
            p.drawEllipse(view[0], 9, 9);
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(penColour, 1.6));
            p.drawEllipse(view[0], 9, 9);
            break;
        }
        // Points and handles are drawn only where they can be grabbed: on the current mask with no
        // tool on. Brush and colour masks have shown all they need above.
        if (!current || m_tool != Tool::NoTool || mask.shapeKind() == MaskKind::Brush
            || mask.shapeKind() == MaskKind::Color)
            continue;
        const bool shape = mask.shapeKind() == MaskKind::Shape;
        if (shape)
            for (int k = 0; k < points.size(); ++k)
                if (hasHandle(handles[k]))
                    drawHandleLine(p, map.toView(points[k] - handles[k]), map.toView(points[k] + handles[k]));
        // Orange points tell that this very frame holds a key, light ones that the shape comes
        // from elsewhere.
        const bool keyedHere = mask.keyed && mask.keyIndex(keyFrame()) >= 0;
        for (int k = 0; k < points.size(); ++k) {
            if (isNan(points[k]))
                continue;
            // Round points lie on a curve, square ones are corners. Fades have no corners, so
            // theirs are round unless the handle is NaN.
            const bool round = !isNan(handles[k]) && (!shape || mask.smooth || hasHandle(handles[k]));
            drawMaskPoint(p, view[k], round, keyedHere ? kOrange : kLight);
        }
    }
}

void MaskEditor::paintTool(QPainter &p, const QRectF &r, const PictureMapping &map)
{
    const QPen dashed = pen(kOrange, 1.5, Qt::DashLine);
    p.setBrush(Qt::NoBrush);
    if (m_tool == Tool::Pen && !m_drawn.isEmpty()) {
        QPolygonF points = m_drawn;
        QList<QPointF> handles = m_drawnHandles;
        QPointF follow;
        // While no handle is being pulled, a loose last point follows the mouse to show where the
        // next side would go. It is added to copies only, so m_drawn stays as clicked.
        if (!m_pulling && map.fromView(m_mouse, &follow)) {
            points << follow;
            handles << QPointF(0, 0);
        }
        QPainterPath path(map.toView(points.first()));
        for (int i = 1; i < points.size(); ++i) {
            // A point without a handle serves as its own control point; two of them in a row give
            // a straight side. The incoming handle is the outgoing one turned round, hence the
            // minus.
            const QPointF c1 = hasHandle(handles[i - 1]) ? points[i - 1] + handles[i - 1] : points[i - 1];
            const QPointF c2 = hasHandle(handles[i]) ? points[i] - handles[i] : points[i];
            path.cubicTo(map.toView(c1), map.toView(c2), map.toView(points[i]));
        }
        p.setPen(dashed);
        p.drawPath(path);
        for (int i = 0; i < m_drawn.size(); ++i)
            if (hasHandle(m_drawnHandles[i]))
                drawHandleLine(p, map.toView(m_drawn[i] - m_drawnHandles[i]),
                               map.toView(m_drawn[i] + m_drawnHandles[i]));
        for (const QPointF &q : m_drawn)
            drawMaskPoint(p, map.toView(q), true, kOrange);
    }
    if (m_tool == Tool::Brush) {
        if (m_pressed && !m_drawn.isEmpty()) {
            QPolygonF view;
            for (const QPointF &q : m_drawn)
                view << map.toView(q);
            p.fillPath(strokePath(view, map.lengthScale() * brushSize),
                       m_takeAway ? QColor(30, 30, 30, 120) : QColor(245, 166, 35, 90));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(kOrange, 1.2));
        // The brush size is a width in picture units, so the ring takes half of it, scaled to the
        // view.
        const double radius = map.lengthScale() * brushSize / 2;
        p.drawEllipse(m_mouse, radius, radius);
    }
    // The brush sets m_pressed too, but matches none of the branches below, so it draws no box.
    if (m_pressed) {
        const QRectF box = QRectF(m_pressPos, m_dragEnd).normalized();
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        if (m_tool == Tool::Rectangle) {
            p.drawRect(box);
        } else if (m_tool == Tool::Ellipse) {
            p.drawEllipse(box);
        } else if (m_tool == Tool::Shapes) {
            bool curved = false;
            const QPolygonF shape = presetPoints(preset, box, &curved);
            p.drawPath(smoothPath(shape, curved));
        } else if (m_tool == Tool::FadeLinear || m_tool == Tool::FadeRadial) {
            p.drawLine(m_pressPos, m_dragEnd);
            if (m_tool == Tool::FadeRadial) {
                const double len = distance(m_pressPos, m_dragEnd);
                p.drawEllipse(m_pressPos, len, len);
                // Shows the inner edge at half the length, where mouseRelease() puts the third
                // point of a round fade.
                p.drawEllipse(m_pressPos, len / 2, len / 2);
            }
        }
    }
    if (m_tool != Tool::NoTool) {
        QFont font = uiFont(11, 600);
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(kOrange);
        p.drawText(r.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint(m_tool));
    }
}

} // namespace editor
