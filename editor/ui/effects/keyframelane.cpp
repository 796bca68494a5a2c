/*
 * Draws the keyframes of the effect rows on a time axis beside them and lets the user move, ease
 * and delete them. Rows, keys, time range and playhead are read from the panel on every paint and
 * mouse event, so the lane keeps only the state of a drag, a scrub and the hovered key. Keys are
 * stored in source frames of their clip and drawn in sequence frames, so each path between mouse
 * and key converts through the clip. A press picks the mode, moves follow it, and the release
 * commits a drag.
 */
#include "editor/ui/effects/keyframelane.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/widgets/timecode.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kEndRoom = 8;
// Largest horizontal distance in pixels at which a click still counts as on a key.
constexpr double kHitRadius = 6;
constexpr int kHeaderHeight = 22;
constexpr int kTimesGap = 8;
const QColor kAccent{245, 166, 35};

struct EaseChoice
{
    int ease;
    const char *text;
};

// The numbers are the ease values kept in the keys: showKeyMenu() compares them with the current
// one and passes them to setEase().
constexpr EaseChoice kEases[] = {
    {0, QT_TRANSLATE_NOOP("editor::EffectControls", "Linear")},
    {1, QT_TRANSLATE_NOOP("editor::EffectControls", "Ease in")},
    {2, QT_TRANSLATE_NOOP("editor::EffectControls", "Ease out")},
    {3, QT_TRANSLATE_NOOP("editor::EffectControls", "Ease in and out")},
    {4, QT_TRANSLATE_NOOP("editor::EffectControls", "Hold")},
    {5, QT_TRANSLATE_NOOP("editor::EffectControls", "Overshoot")},
    {6, QT_TRANSLATE_NOOP("editor::EffectControls", "Bounce")},
    {7, QT_TRANSLATE_NOOP("editor::EffectControls", "Elastic")},
};

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

} // namespace

KeyframeLane::KeyframeLane(EffectControls *panel, QWidget *parent)
    : QWidget(parent),
      m_panel(panel)
{
    // Room for the start and end times of its header side by side.
    const QFontMetrics times(uiFont(10, 500));
    const int time = times.horizontalAdvance(formatTimecode(0, 25));
    // For a timecode 60 pixels wide this gives 2 * (60 + 8) + 8 = 144; narrower texts fall back to
    // at least 120.
    setMinimumWidth(std::max(120, 2 * (time + kEndRoom) + kTimesGap));
    // Without tracking, moves arrive only while a button is down and hovering would not light up
    // keys.
    setMouseTracking(true);
}

KeyframeLane::~KeyframeLane() = default;

// Maps a sequence frame to a pixel, leaving kEndRoom free at both ends. At width 216 and range 0
// to 100, frame 50 lands at 200 * 50 / 100 + 8 = 108. An empty range divides by 1 instead of 0.
double KeyframeLane::frameX(qint64 frame) const
{
    const auto [first, last] = m_panel->laneRange();
    return double(width() - 2 * kEndRoom) * double(frame - first) / double(std::max<int64_t>(last - first, 1))
        + kEndRoom;
}

// Inverse of frameX(), rounded to the nearest frame and kept inside the range, whose end is
// exclusive here: with 0 to 100, x = 208 computes 100 and returns 99.
qint64 KeyframeLane::frameAt(double x) const
{
    const auto [first, last] = m_panel->laneRange();
    const double span = std::max(width() - 2 * kEndRoom, 1);
    const qint64 f = first + qint64(std::llround((x - kEndRoom) / span * double(std::max<int64_t>(last - first, 1))));
    return std::clamp<qint64>(f, first, std::max<qint64>(first, last - 1));
}

// Gives a row's band in lane coordinates. The row sits elsewhere in the widget tree, so its top
// goes through the lane's parent, which must be an ancestor of the row.
QRect KeyframeLane::bandOf(const QWidget *row) const
{
    const QWidget *p = parentWidget();
    const int top = p ? row->mapTo(p, QPoint(0, 0)).y() - y() : row->y();
    return QRect(0, top, width(), row->height());
}

// Returns row id and source frame of the first key near the point, or {-1, 0}. The point may be
// anywhere in the row's height; only the horizontal distance is measured.
std::pair<int, qint64> KeyframeLane::keyAt(QPoint point) const
{
    for (const LaneRow &r : m_panel->laneRows()) {
        if (!bandOf(r.row).contains(point))
            continue;
        const Clip *clip = m_panel->project().clip(r.clipId);
        if (!clip)
            continue;
        for (const LaneKey &k : m_panel->keysOf(*clip, r.id)) {
            if (std::abs(frameX(clip->sequenceFrameAt(double(k.frame))) - point.x()) <= kHitRadius)
                return {r.id, k.frame};
        }
    }
    return {-1, 0};
}

// Returns 0 when the row is no longer listed; callers then look up clip 0 and check the result.
int32_t KeyframeLane::clipOfRow(int id) const
{
    for (const LaneRow &r : m_panel->laneRows()) {
        if (r.id == id)
            return r.clipId;
    }
    return 0;
}

void KeyframeLane::showKeyMenu(int id, qint64 frame, QPoint globalPos)
{
    int current = 0;
    if (const Clip *clip = m_panel->project().clip(clipOfRow(id))) {
        for (const LaneKey &k : m_panel->keysOf(*clip, id)) {
            if (k.frame == frame)
                current = k.ease;
        }
    }
    QMenu menu(this);
    for (const EaseChoice &e : kEases) {
        QAction *a = menu.addAction(trPanel(e.text));
        a->setCheckable(true);
        a->setChecked(e.ease == current);
        const int ease = e.ease;
        connect(a, &QAction::triggered, this, [this, id, frame, ease] { m_panel->setEase(id, frame, ease); });
    }
    menu.addSeparator();
    // Only ids below ParamCount get the graph entry; the ids of rows outside that range do not.
    if (id >= 0 && id < ParamCount) {
        QAction *g = menu.addAction(namedIcon(QStringLiteral("graph")), trPanel("Open in the graph editor"));
        connect(g, &QAction::triggered, m_panel, [this, id] { emit m_panel->graphRequested(id); });
    }
    QAction *d = menu.addAction(namedIcon(QStringLiteral("trash")), trPanel("Delete keyframe"));
    connect(d, &QAction::triggered, this, [this, id, frame] { m_panel->deleteKey(id, frame); });
    // A set handler receives the menu instead of it being shown. The menu lives on the stack, so
    // the handler must not keep it.
    if (m_menuHandler)
        m_menuHandler(menu);
    else
        menu.exec(globalPos);
}

void KeyframeLane::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const auto hit = keyAt(at);
    if (event->button() == Qt::RightButton) {
        if (hit.first >= 0)
            showKeyMenu(hit.first, hit.second, event->globalPosition().toPoint());
        return;
    }
    // A press beside the keys moves the playhead and starts scrubbing.
    if (hit.first < 0) {
        m_scrubbing = true;
        emit m_panel->seekRequested(frameAt(at.x()));
        return;
    }
    m_dragKey = hit.first;
    m_dragFrom = hit.second;
    // Starting equal to m_dragFrom makes a click without movement change nothing on release.
    m_dragTo = hit.second;
}

void KeyframeLane::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_scrubbing) {
        emit m_panel->seekRequested(frameAt(event->position().x()));
        return;
    }
    if (m_dragKey < 0) {
        const auto hit = keyAt(at);
        // Repaints only when the hovered key changes, not on every mouse move.
        if (hit == m_hoverKey)
            return;
        m_hoverKey = hit;
        setCursor(hit.first >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
        update();
        return;
    }
    for (const LaneRow &r : m_panel->laneRows()) {
        if (r.id != m_dragKey)
            continue;
        if (const Clip *clip = m_panel->project().clip(r.clipId)) {
            // The pointer gives a sequence frame, but keys are stored in source frames, so it is
            // converted before being kept.
            m_dragTo = std::llround(clip->sourceFrameAt(double(frameAt(event->position().x()))));
            break;
        }
    }
    // Converting back lets the preview follow the frame the key would land on.
    if (const Clip *clip = m_panel->project().clip(clipOfRow(m_dragKey)))
        emit m_panel->seekRequested(clip->sequenceFrameAt(double(m_dragTo)));
}

void KeyframeLane::mouseReleaseEvent(QMouseEvent *)
{
    // The key is moved once, at the end of the drag; until then only m_dragTo and the playhead
    // change.
    if (m_dragKey >= 0 && m_dragTo != m_dragFrom)
        m_panel->moveKey(m_dragKey, m_dragFrom, m_dragTo);
    m_scrubbing = false;
    m_dragKey = -1;
    m_dragFrom = 0;
}

void KeyframeLane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(12, 12, 14));
    const auto [first, last] = m_panel->laneRange();
    const int fps = m_panel->project().fps;

    const QWidget *strip = m_panel->findChild<QWidget *>(QStringLiteral("laneHeaderStrip"));
    QRect header(0, 0, width(), kHeaderHeight);
    // Aligns the header with the panel's strip of that name; without one, the top 22 pixels serve.
    if (strip)
        header = bandOf(strip);
    p.fillRect(header, QColor(20, 20, 23));
    p.setPen(LookColors::line);
    p.drawLine(header.bottomLeft(), header.bottomRight());
    p.setFont(uiFont(10, 500));
    p.setPen(LookColors::muted);
    p.drawText(header.adjusted(kEndRoom, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, formatTimecode(first, fps));
    p.drawText(header.adjusted(0, 0, -kEndRoom, 0), Qt::AlignRight | Qt::AlignVCenter, formatTimecode(last, fps));
    p.setPen(LookColors::line);
    // A range of 250 frames gives a mark every 25; ranges under 20 frames get one per frame, as
    // the step may not be 0.
    const int64_t step = std::max<int64_t>(1, (last - first) / 10);
    for (int64_t f = first; f <= last; f += step) {
        const double x = frameX(f);
        p.drawLine(QPointF(x, header.bottom() - 5), QPointF(x, header.bottom()));
    }

    for (const LaneRow &r : m_panel->laneRows()) {
        const QRect band = bandOf(r.row);
        p.setPen(QColor(28, 28, 32));
        p.drawLine(band.bottomLeft(), band.bottomRight());
        const Clip *clip = m_panel->project().clip(r.clipId);
        if (!clip)
            continue;
        const QList<LaneKey> keys = m_panel->keysOf(*clip, r.id);
        const double cy = band.center().y() + 0.5;
        if (keys.size() >= 2) {
            QColor span = kAccent;
            span.setAlpha(70);
            p.setPen(QPen(span, 2));
            p.drawLine(QPointF(frameX(clip->sequenceFrameAt(double(keys.first().frame))), cy),
                       QPointF(frameX(clip->sequenceFrameAt(double(keys.last().frame))), cy));
        }
        for (const LaneKey &k : keys) {
            const qint64 at = clip->sequenceFrameAt(double(k.frame));
            const QPointF c(frameX(at), cy);
            // A key lights up when the playhead is exactly on it or the mouse hovers over it.
            const bool lit = at == m_panel->playhead() || (m_hoverKey.first == r.id && m_hoverKey.second == k.frame);
            p.setPen(QPen(QColor(0, 0, 0, 200), 1));
            p.setBrush(lit ? kAccent : LookColors::text);
            // The shape shows the ease: diamond for linear, square for hold, circle for the
            // others.
            if (k.ease == EaseLinear) {
                const QPointF pts[] = {c + QPointF(-5.5, 0), c + QPointF(0, -5.5), c + QPointF(5.5, 0),
                                       c + QPointF(0, 5.5)};
                p.drawPolygon(pts, 4);
            } else if (k.ease == EaseHold) {
                p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
            } else {
                p.drawEllipse(c, 5, 5);
            }
        }
    }
    const qint64 ph = m_panel->playhead();
    // Drawn last so that it lies over the keys, and left out when the playhead is outside the
    // range.
    if (first <= ph && ph <= last) {
        p.setPen(QPen(kAccent, 1));
        const double x = frameX(ph);
        p.drawLine(QPointF(x, header.top()), QPointF(x, height()));
    }
}

} // namespace editor
