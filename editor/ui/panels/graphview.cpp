/*
 * Draws the curve with its keys and Bezier handles, and turns mouse and keyboard input into edits
 * of it. Before painting, a press or a double-click, fitShown sets the time and value ranges that
 * the pixel conversions depend on. A drag works on a private copy of the property, which the view
 * shows in place of the editor's until release; the release then hands the copy to the editor as
 * one edit. Painting computes the geometry once and has the strips draw the parts they reach.
 */
#include "editor/ui/panels/graphview.h"

#include "common/bands.h"
#include "common/look.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/strippaint.h"
#include "editor/ui/widgets/timecode.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

constexpr double kKeyHit = 8;
constexpr double kHandleHit = 7;
constexpr int kCurveChunk = 8;
// How far past its geometry a stroke or its antialiased edge may touch pixels.
constexpr double kReach = 4;
// Stand in for a missing neighbour when a key is dragged. Both stay well inside int64_t, so a
// frame clamped to them as a double can be converted without overflow.
constexpr int64_t kNoLowerBound = -(int64_t(1) << 61);
constexpr int64_t kNoUpperBound = (int64_t(1) << 61) - 1;

QString text(const char *source)
{
    // Uses the panel's translation context, so the view's strings are looked up beside those of
    // the panel.
    return QCoreApplication::translate("editor::GraphEditor", source);
}

// Two control points as fractions of the way between two keys: x in time, y in value. With none
// set there is no curve to shape, and handles() offers nothing to drag.
struct Controls
{
    double x1, y1, x2, y2;
    bool none;
};

// The control points a key's easing gives the way to the next key.
Controls controlsOf(const Keyframe &k)
{
    switch (k.ease) {
    case EaseIn:
        return {0.55, 0.055, 0.675, 0.19, false};
    case EaseOut:
        return {0.215, 0.61, 0.355, 1, false};
    case EaseInOut:
        return {0.645, 0.045, 0.355, 1, false};
    case EaseHold:
        return {0, 0, 0, 0, true};
    case EaseBack:
        // A y above 1 lies beyond the next key's value: between values 0 and 100 this handle sits
        // at 156.
        return {0.34, 1.56, 0.64, 1, false};
    case EaseBezier:
        return {k.x1, k.y1, k.x2, k.y2, false};
    default:
        // Points at one and two thirds of the diagonal describe a straight way, so a linear key
        // has handles to drag too.
        return {1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, false};
    }
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

GraphView::GraphView(GraphEditor *editor)
    : QWidget(editor),
      m_editor(editor)
{
}

QRectF GraphView::plotRect() const
{
    // The wide left margin holds the value labels and the bottom one the timecodes.
    return QRectF(rect()).adjusted(58, 10, -12, -20);
}

// The four conversions share the ranges set by fitView, and the AtX and AtY ones undo the other
// two. With frames 0 to 100 over 500 pixels from x 58, frame 50 lands on x 308. The small lower
// limit avoids a division by zero before a range is set.
double GraphView::frameToX(double t) const
{
    const QRectF r = plotRect();
    return r.left() + r.width() * (t - m_tMin) / std::max(m_tMax - m_tMin, 1e-9);
}

double GraphView::valueToY(double v) const
{
    const QRectF r = plotRect();
    return r.bottom() - r.height() * (v - m_vMin) / std::max(m_vMax - m_vMin, 1e-9);
}

double GraphView::frameAtX(double x) const
{
    const QRectF r = plotRect();
    return (x - r.left()) / std::max(r.width(), 1.0) * (m_tMax - m_tMin) + m_tMin;
}

double GraphView::valueAtY(double y) const
{
    const QRectF r = plotRect();
    return (r.bottom() - y) / std::max(r.height(), 1.0) * (m_vMax - m_vMin) + m_vMin;
}

// What is added to a stored value for display. A position is shown from the frame's corner rather
// than its centre, so in a frame 1920 wide a stored PosX of 0 reads 960. Anchors use half the size
// of the media fitted into the frame, or of the frame itself without a usable media size. Code
// that turns a y back into a stored value must subtract it again.
double GraphView::displayOffset(int paramId) const
{
    const Project &p = m_editor->project();
    const QSize frame = p.size;
    switch (paramId) {
    case PosX:
        return frame.width() / 2.0;
    case PosY:
        return frame.height() / 2.0;
    case AnchorX:
    case AnchorY: {
        QSize fitted = frame;
        const Clip *c = m_editor->shownClip();
        const Media *m = c ? p.mediaById(c->media) : nullptr;
        if (m && m->size.isValid() && !m->size.isEmpty())
            fitted = fitSize(m->size, frame);
        return paramId == AnchorX ? fitted.width() / 2.0 : fitted.height() / 2.0;
    }
    default:
        return 0;
    }
}

double GraphView::plotValue(const Param &param, double t) const
{
    if (m_editor->graphKind() == 1) {
        const int fps = m_editor->project().fps;
        const double f = fps >= 2 ? double(fps) : 1.0;
        // The change across one frame centred on t, times the frame rate: 2 units a frame at 30
        // fps give 60 units per second. The display offset would cancel out in the difference, so
        // it isn't added.
        return f * (param.valueAt(t + 0.5) - param.valueAt(t - 0.5));
    }
    return param.valueAt(t) + displayOffset(m_editor->parameter());
}

QPointF GraphView::keyPoint(const Param &param, const Keyframe &key) const
{
    // In the speed graph the key is placed at the speed of the frame that follows it. Sampling at
    // the key itself would mix the ways on both sides, which may differ sharply.
    const double v = m_editor->graphKind() == 1 ? plotValue(param, double(key.frame) + 0.5)
                                                : key.value + displayOffset(m_editor->parameter());
    return QPointF(frameToX(double(key.frame)), valueToY(v));
}

void GraphView::fitView(const Param &param, const Clip &clip)
{
    // The scale stands still during a drag; refitting would move the curve away under the pointer.
    if (m_dragging || param.keys.isEmpty())
        return;
    const double a = clip.sourceFrameAt(double(clip.start));
    const double b = clip.sourceFrameAt(double(clip.start + clip.length - 1));
    // The range covers the clip and the keys outside it, with min and max taking the clip's ends
    // in either order. A span from 0 to 100 gets 4 percent on both sides and becomes -4 to 104;
    // short spans get at least 2 frames.
    const double lo = std::min({a, b, double(param.keys.first().frame)});
    const double hi = std::max({a, b, double(param.keys.last().frame)});
    const double m = std::max((hi - lo) * 0.04, 2.0);
    m_tMin = lo - m;
    m_tMax = hi + m;
    double low = plotValue(param, m_tMin);
    double high = low;
    for (int i = 0; i <= 400; ++i) {
        const double v = plotValue(param, m_tMin + (m_tMax - m_tMin) * i / 400.0);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The samples can step over a key between two of them, so the keys' own values are counted in
    // as well.
    if (m_editor->graphKind() == 0) {
        const double o = displayOffset(m_editor->parameter());
        for (const Keyframe &k : param.keys) {
            low = std::min(low, k.value + o);
            high = std::max(high, k.value + o);
        }
    }
    // A flat curve has no height to scale by. A constant 500 is widened to 450 to 550, and the 12
    // percent margin below makes it 438 to 562.
    if (high - low < 1e-6) {
        const double widen = std::max(std::abs(high) * 0.1, 1.0);
        low -= widen;
        high += widen;
    }
    m_vMin = low - 0.12 * (high - low);
    m_vMax = high + 0.12 * (high - low);
}

// Gives the handles of the selected key in the value graph: one towards the next key and one
// towards the previous. A way's control points are stored in the key that starts it, so the
// incoming handle names the key before the selected one.
QList<GraphHandle> GraphView::handles(const Param &param) const
{
    QList<GraphHandle> out;
    const int k = m_editor->selectedKey();
    if (m_editor->graphKind() != 0 || k < 0 || k >= param.keys.size())
        return out;
    const double o = displayOffset(m_editor->parameter());
    const auto way = [&](int j, bool outgoing) {
        const Keyframe &a = param.keys.at(j);
        const Keyframe &b = param.keys.at(j + 1);
        const Controls c = controlsOf(a);
        if (c.none)
            return;
        const double span = double(b.frame - a.frame);
        GraphHandle h;
        h.key = j;
        h.outgoing = outgoing;
        if (outgoing) {
            h.anchor = keyPoint(param, a);
            // From frame 10 and value 0 to frame 20 and value 100, a linear way puts this handle
            // near frame 13.3 and value 33.3.
            h.point = QPointF(frameToX(a.frame + c.x1 * span), valueToY(o + a.value + c.y1 * (b.value - a.value)));
        } else {
            h.anchor = keyPoint(param, b);
            h.point = QPointF(frameToX(a.frame + c.x2 * span), valueToY(o + a.value + c.y2 * (b.value - a.value)));
        }
        out.append(h);
    };
    if (k + 1 < param.keys.size())
        way(k, true);
    if (k > 0)
        way(k - 1, false);
    return out;
}

// Either key or handleKey is -1, and that tells the move and release code what is being dragged.
void GraphView::startDrag(const Param &param, int key, int handleKey, bool outgoing)
{
    m_drag = param;
    m_dragKey = key;
    m_dragHandle = handleKey;
    m_outgoing = outgoing;
    m_dragging = true;
}

const Param *GraphView::shown() const
{
    return m_dragging ? &m_drag : m_editor->shownParam();
}

bool GraphView::fitShown()
{
    const Param *p = shown();
    const Clip *c = m_editor->shownClip();
    if (!p || !c || p->keys.isEmpty())
        return false;
    fitView(*p, *c);
    return true;
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    if (!fitShown())
        return;
    const Param param = *shown();
    const QPointF at = event->position();
    const bool valueGraph = m_editor->graphKind() == 0;
    if (valueGraph) {
        // Handles are tested before keys, since one with control point 0, 0 lies right on its key
        // and could not be grabbed otherwise.
        for (const GraphHandle &h : handles(param)) {
            if (distance(h.point, at) <= kHandleHit) {
                startDrag(param, -1, h.key, h.outgoing);
                return;
            }
        }
    }
    for (int i = 0; i < param.keys.size(); ++i) {
        if (distance(keyPoint(param, param.keys.at(i)), at) <= kKeyHit) {
            m_editor->setSelectedKey(i);
            m_editor->refreshControls();
            update();
            // A key can be selected in the speed graph but not dragged, as its height there is a
            // slope and not a stored value.
            if (valueGraph)
                startDrag(param, i, -1, false);
            return;
        }
    }
    m_editor->setSelectedKey(-1);
    m_editor->refreshControls();
    update();
    m_editor->seekTo(frameAtX(at.x()));
}

// Without a drag this picks the cursor and, with the left button held over empty space, scrubs the
// playhead. During a drag it changes m_drag alone, so the project stays untouched until release.
void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (!m_dragging) {
        bool over = false;
        if (const Param *p = shown(); p && m_editor->shownClip()) {
            for (const Keyframe &k : p->keys)
                over = over || distance(keyPoint(*p, k), at) <= kKeyHit;
            for (const GraphHandle &h : handles(*p))
                over = over || distance(h.point, at) <= kHandleHit;
        }
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!over && (event->buttons() & Qt::LeftButton))
            m_editor->seekTo(frameAtX(at.x()));
        return;
    }
    const double o = displayOffset(m_editor->parameter());
    if (m_dragKey >= 0 && m_dragKey < m_drag.keys.size()) {
        Keyframe &k = m_drag.keys[m_dragKey];
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            // A dragged key stays at least one frame from its neighbours, which keeps the keys
            // sorted and their frames distinct, as addKey's search and the handle arithmetic need.
            // Between keys at 10 and 20 it can move from 11 to 19.
            const int64_t lo = m_dragKey > 0 ? m_drag.keys.at(m_dragKey - 1).frame + 1 : kNoLowerBound;
            const int64_t hi =
                m_dragKey + 1 < m_drag.keys.size() ? m_drag.keys.at(m_dragKey + 1).frame - 1 : kNoUpperBound;
            // The clamp comes before the conversion because a double too large for int64_t has no
            // defined result.
            const double f = std::clamp(std::round(frameAtX(at.x())), double(kNoLowerBound), double(kNoUpperBound));
            k.frame = std::clamp(int64_t(f), lo, std::max(lo, hi));
        }
        if (!(event->modifiers() & Qt::ControlModifier)) {
            const ParamInfo &info = paramInfo(m_editor->parameter());
            k.value = std::clamp(valueAtY(at.y()) - o, info.minimum, info.maximum);
        }
    } else if (m_dragHandle >= 0 && m_dragHandle + 1 < m_drag.keys.size()) {
        Keyframe &a = m_drag.keys[m_dragHandle];
        const Keyframe &b = m_drag.keys.at(m_dragHandle + 1);
        // Starts from the points of the current easing, so turning a preset into a Bezier curve
        // keeps the handle that isn't dragged. Pulling the outgoing handle of an EaseIn key leaves
        // 0.675, 0.19 in place.
        Controls c = controlsOf(a);
        const double u = std::clamp((frameAtX(at.x()) - a.frame) / double(b.frame - a.frame), 0.0, 1.0);
        // Between equal values a height has no meaning as a fraction and would divide by zero, so
        // the handle moves in time only. Otherwise it may reach two whole differences past either
        // key: -200 to 300 between values 0 and 100.
        const bool flat = std::abs(b.value - a.value) < 1e-9;
        const double y = flat ? 0 : std::clamp((valueAtY(at.y()) - o - a.value) / (b.value - a.value), -2.0, 3.0);
        if (m_outgoing) {
            c.x1 = u;
            if (!flat)
                c.y1 = y;
        } else {
            c.x2 = u;
            if (!flat)
                c.y2 = y;
        }
        a.ease = EaseBezier;
        a.x1 = c.x1;
        a.y1 = c.y1;
        a.x2 = c.x2;
        a.y2 = c.y2;
    }
    update();
}

void GraphView::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragging)
        return;
    const bool handle = m_dragKey < 0;
    // The drag ends before the edit is made, so that the repaint and refit that follow use the
    // editor's property and not the copy.
    m_dragging = false;
    m_dragKey = -1;
    m_dragHandle = -1;
    const Param *now = m_editor->shownParam();
    // A press and release without a change makes no undo step.
    if (!now || *now == m_drag)
        return;
    const Param copy = m_drag;
    m_editor->editParam([copy](Param &p) { p = copy; }, text(handle ? "Bezier handle" : "Move keyframe"));
}

void GraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_editor->graphKind() != 0 || !fitShown())
        return;
    const int64_t f = std::llround(frameAtX(event->position().x()));
    // The new key takes the curve's stored value at that frame, without the display offset,
    // whatever the height of the click.
    m_editor->addKey(f, shown()->valueAt(double(f)));
}

void GraphView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_editor->selectedKey() >= 0) {
        m_editor->deleteKey(m_editor->selectedKey());
        // The index would now point at the key that moved up into the deleted one's place.
        m_editor->setSelectedKey(-1);
        m_editor->refreshControls();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GraphView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(12, 13, 15));
    const Clip *clip = m_editor->shownClip();
    if (!fitShown()) {
        p.setPen(LookColors::muted);
        p.drawText(QRectF(rect()).adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   text("Select a clip with keyframes. A stopwatch in Effect controls turns keyframes on for a "
                        "property."));
        return;
    }
    const Param &param = *shown();
    const QRectF r = plotRect();
    const int fps = std::max(1, m_editor->project().fps);
    const QColor grid(255, 255, 255, 14);
    p.setFont(uiFont(10, 400));
    const QFont font = p.font();

    // Everything is worked out first; then each strip of the view draws what
    // reaches it, in the order below.
    const double perFrame = r.width() / std::max(m_tMax - m_tMin, 1.0);
    // Time lines start one second apart, and the gap is doubled until it has room for a label. At
    // 30 fps and half a pixel a frame, 30 frames are 15 pixels, and three doublings give 240
    // frames at 120 pixels. Zoomed in, the gap is halved instead.
    double g = fps;
    while (g * perFrame < 70)
        g *= 2;
    while (g * perFrame > 220 && g > 1)
        g /= 2;
    QList<QPair<double, QString>> times;
    for (double t = std::ceil(m_tMin / g) * g; t <= m_tMax; t += g)
        times.append({frameToX(t), formatTimecode(clip->sequenceFrameAt(std::round(t)), fps)});
    // Picks a round step that gives about five value lines. The range 438 to 562 gives a fifth of
    // 24.8, a power of ten of 10 and a step of 25, with lines from 450 to 550.
    const double w = (m_vMax - m_vMin) / 5;
    double step = 1;
    if (w > 0) {
        const double pw = std::pow(10.0, std::floor(std::log10(w)));
        for (double k : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            step = pw * k;
            if (step >= w)
                break;
        }
    }
    QList<QPair<double, QString>> values;
    for (double v = std::ceil(m_vMin / step) * step; v <= m_vMax; v += step)
        values.append({valueToY(v), QString::number(v, 'g', 5)});
    const double x0 = frameToX(clip->sourceFrameAt(double(clip->start)));
    const double x1 = frameToX(clip->sourceFrameAt(double(clip->start + clip->length - 1)));
    const QRectF range(QPointF(std::min(x0, x1), r.top()), QPointF(std::max(x0, x1), r.bottom()));
    // The curve, and past the last key what the loop mode does. The main way
    // is stroked in short runs of kCurveChunk columns sharing their end points
    // (the stroker's cost grows much faster than the length of one wide
    // polyline); the runs are sampled by the strips they reach.
    const bool speed = m_editor->graphKind() == 1;
    const QColor curve = speed ? QColor(90, 200, 255) : QColor(245, 166, 35);
    const double lastKey = double(param.keys.last().frame);
    const int from = int(std::ceil(r.left())), to = int(std::floor(r.right()));
    int split = from; // the first column past the last key
    while (split <= to && frameAtX(split) <= lastKey)
        ++split;
    QPolygonF after;
    for (int col = split; col <= to; ++col)
        after.append(QPointF(col, valueToY(plotValue(param, frameAtX(col)))));
    // Neighbouring runs share a column, so they advance by 7 and leave no gap. Twenty columns make
    // three runs: 0 to 7, 7 to 14 and 14 to 19. Taking off 2 before dividing avoids a last run of
    // a single point, as with 15 columns, which need two.
    const int runs = split > from ? std::max(1, (split - from - 2) / (kCurveChunk - 1) + 1) : 1;
    const QPen solid(curve, 2, Qt::SolidLine, Qt::RoundCap);
    QPen dashed(curve, 1.4);
    dashed.setStyle(Qt::DashLine);
    const double ph = frameToX(clip->sourceFrameAt(double(m_editor->playhead())));
    const QList<GraphHandle> shownHandles = handles(param);
    const int selected = m_editor->selectedKey();
    QList<QPointF> keys;
    keys.reserve(param.keys.size());
    for (const Keyframe &k : param.keys)
        keys.append(keyPoint(param, k));
    // Slanted thin lines must lie whole on a strip's canvas: a key is 13
    // pixels wide, a handle's line as wide as it reaches.
    double widest = 2 * 6.5;
    // The 9 is the knob's diameter, half of it for either end of the line.
    for (const GraphHandle &h : shownHandles)
        widest = std::max(widest, std::abs(h.point.x() - h.anchor.x()) + 9);
    const int margin = int(std::ceil(widest)) + 2 * int(kReach) + 4;

    // Up to the curve, and from the playhead on; dashes are laid out against
    // the device's bounds, so the way past the last key is drawn between them
    // on the view's own painter.
    const auto drawStrip = [&](QPainter &q, const QRectF &strip, bool upToCurve, bool fromPlayhead) {
        // Widened so that a shape whose geometry ends just outside the strip still paints the edge
        // that reaches into it.
        const QRectF near = strip.adjusted(-kReach, -kReach, kReach, kReach);
        const auto reaches = [&near](double left, double right) {
            return right >= near.left() && left <= near.right();
        };
        if (upToCurve) {
            q.setFont(font);
            // Time grid.
            for (const auto &[x, label] : times) {
                // The label begins 3 pixels right of its line and is 80 wide, so a strip can need
                // the label without holding the line.
                if (!reaches(x, x + 83))
                    continue;
                q.setPen(grid);
                q.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
                q.setPen(LookColors::muted);
                q.drawText(QRectF(x + 3, r.bottom() + 2, 80, 14), Qt::AlignLeft | Qt::AlignTop, label);
            }
            // Value grid.
            for (const auto &[y, label] : values) {
                q.setPen(grid);
                q.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
                // The lines cross the whole plot, but the labels stand in the left margin and are
                // skipped by strips that don't touch it.
                if (!reaches(2, r.left() - 4))
                    continue;
                q.setPen(LookColors::muted);
                q.drawText(QRectF(2, y - 7, r.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter, label);
            }
            // The clip's range.
            q.fillRect(range, QColor(245, 166, 35, 10));
            // The curve.
            q.setBrush(Qt::NoBrush);
            q.setPen(solid);
            QPolygonF run;
            for (int j = 0; j < runs; ++j) {
                const int first = from + j * (kCurveChunk - 1);
                const int last = std::min(first + kCurveChunk - 1, split - 1);
                // Skipping happens before sampling, so a strip evaluates the property just for the
                // runs near it.
                if (split > from && !reaches(first - kReach, last + kReach))
                    continue;
                run.clear();
                for (int col = first; col <= last; ++col)
                    run.append(QPointF(col, valueToY(plotValue(param, frameAtX(col)))));
                q.drawPolyline(run);
            }
        }
        if (!fromPlayhead)
            return;
        // Playhead.
        if (reaches(ph, ph)) {
            q.setPen(QPen(QColor(255, 80, 80), 1));
            q.drawLine(QPointF(ph, r.top()), QPointF(ph, r.bottom()));
        }
        // Handles of the selected key.
        const QColor handleColour(220, 220, 225);
        for (const GraphHandle &h : shownHandles) {
            if (!reaches(std::min(h.anchor.x(), h.point.x()) - 5, std::max(h.anchor.x(), h.point.x()) + 5))
                continue;
            q.setPen(QPen(QColor(220, 220, 225, 170), 1));
            q.drawLine(h.anchor, h.point);
            q.setPen(Qt::NoPen);
            q.setBrush(handleColour);
            q.drawEllipse(h.point, 4.5, 4.5);
        }
        // Keys. The pen and brushes are set only when they change: each new
        // brush costs the engine a fresh setup.
        q.setPen(QPen(QColor(0, 0, 0, 200), 1));
        const QBrush keyBrush(curve), selectedBrush(Qt::white);
        // Starts empty so that the first key drawn sets its brush; the painter may still hold the
        // one used for the handles.
        const QBrush *brush = nullptr;
        for (int i = 0; i < keys.size(); ++i) {
            const QPointF c = keys.at(i);
            const double d = i == selected ? 6.5 : 5;
            if (!reaches(c.x() - d, c.x() + d))
                continue;
            const QPointF diamond[4] = {c + QPointF(0, -d), c + QPointF(d, 0), c + QPointF(0, d), c + QPointF(-d, 0)};
            const QBrush *wanted = i == selected ? &selectedBrush : &keyBrush;
            if (wanted != brush)
                q.setBrush(*(brush = wanted));
            q.drawPolygon(diamond, 4);
        }
    };
    const auto part = [&drawStrip](bool upToCurve, bool fromPlayhead) {
        return [&drawStrip, upToCurve, fromPlayhead](QPainter &q, const QRectF &strip) {
            drawStrip(q, strip, upToCurve, fromPlayhead);
        };
    };
    if (after.isEmpty()) {
        paintInStrips(p, margin, part(true, true));
    } else {
        // The dashed way is drawn as one line between the two strip passes, so the playhead,
        // handles and keys still end up above it.
        const auto dashes = [&after, &dashed](QPainter &q) {
            q.setBrush(Qt::NoBrush);
            q.setPen(dashed);
            q.drawPolyline(after); // one dash pattern along the whole way
        };
        paintInStrips(p, margin, part(true, false), dashes, split - kReach, part(false, true));
    }
    if (speed) {
        p.setPen(LookColors::muted);
        p.drawText(r.adjusted(6, 4, -6, -4), Qt::AlignRight | Qt::AlignTop, text("units per second"));
    }
}

} // namespace editor
