/*
 * Keeps the timeline's view state (playhead, selection, tool, scroll, zoom, open lanes) and
 * answers keys, wheel and tooltips. Two flags say what is stale: m_baseValid for the cached
 * picture of everything but the playhead, m_indexValid for the lookup of clips by track. A change
 * of view drops the first; a change of the shown project must drop both, through invalidate().
 * Geometry questions go through shown(), so during a drag they answer for the previewed copy.
 */
#include "editor/ui/timeline/timelinewidget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace editor {

using namespace timeline;

namespace {

// A scrolled view keeps the playhead this far in from the right edge.
constexpr int kFollowMargin = 40;
constexpr int kWheelPixels = 60;
constexpr double kWheelZoom = 1.25;

} // namespace

TimelineWidget::TimelineWidget(const Project *project, QWidget *parent)
    : QWidget(parent),
      m_project(project ? project : &m_empty)
{
    setMinimumHeight(120);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_view.width = width();
    m_view.height = height();
}

// A null project falls back to the empty one, so m_project can be read without a check. Only the
// pointer is kept: the caller's project has to outlive its use here.
void TimelineWidget::setProject(const Project *project)
{
    m_project = project ? project : &m_empty;
    // A drag holds copies of the old project, and its preview would go on hiding the new one in
    // shown().
    m_drag.reset();
    QSet<int32_t> kept;
    for (int32_t id : std::as_const(m_selection))
        if (m_project->clip(id))
            kept.insert(id);
    m_selection = kept;
    for (auto it = m_view.lanesOpen.begin(); it != m_view.lanesOpen.end();)
        it = m_project->track(*it) ? std::next(it) : m_view.lanesOpen.erase(it);
    invalidate();
}

void TimelineWidget::invalidate()
{
    m_baseValid = false;
    m_indexValid = false;
    update();
}

void TimelineWidget::setPlayhead(qint64 frame, bool keepVisible)
{
    m_playhead = std::max<qint64>(0, frame);
    // Open lanes show the values at the playhead.
    if (!m_view.lanesOpen.isEmpty())
        m_baseValid = false;
    if (keepVisible) {
        const int x = frameX(m_view, m_playhead);
        if (x < kHeaderWidth || x > width() - kFollowMargin) {
            // The playhead lands a tenth of the way into the lanes: with 900 pixels beside the
            // headers, frame 500 at scale 4 gives 2000 - 90 = 1910. Near the start the scroll
            // stops at 0.
            m_view.scrollX = std::max(0, int(double(m_playhead) * m_view.scale) - (width() - kHeaderWidth) / 10);
            m_baseValid = false;
        }
    }
    update();
}

void TimelineWidget::setSelection(const QSet<int32_t> &ids)
{
    m_selection = ids;
    emit selectionChanged();
    m_baseValid = false;
    update();
}

void TimelineWidget::setTool(int mode)
{
    m_tool = mode;
    if (mode == 1)
        setCursor(Qt::IBeamCursor);
    else if (mode == 7)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void TimelineWidget::zoomBy(double factor)
{
    const double next = std::clamp(m_view.scale * factor, kMinScale, kMaxScale);
    const int x = frameX(m_view, m_playhead);
    const bool visible = x >= kHeaderWidth && x <= width();
    // The anchor is the playhead when it can be seen, else the frame in the middle of the lanes.
    // Anchor and scroll are both worked out from m_view at the old scale, so the scale must be set
    // last.
    const int64_t anchor = visible ? m_playhead : frameAt(m_view, (kHeaderWidth + width()) / 2);
    m_view.scrollX = scrollKeeping(m_view, next, anchor);
    m_view.scale = next;
    m_baseValid = false;
    update();
}

void TimelineWidget::zoomToFit()
{
    m_view.scale = fitScale(width(), m_project->endFrame(), m_project->fps);
    m_view.scrollX = 0;
    m_baseValid = false;
    update();
}

void TimelineWidget::setLanesOpen(int trackId, bool open)
{
    if (open && m_project->track(trackId))
        m_view.lanesOpen.insert(trackId);
    else
        m_view.lanesOpen.remove(trackId);
    m_baseValid = false;
    update();
}

bool TimelineWidget::hasChosenKey() const
{
    const Clip *c = m_project->clip(m_chosen.clip);
    // The key is looked up by its frame each time, so a choice left from an older project turns
    // false once its clip or key is gone. A param of -1 means nothing is chosen.
    return c && m_chosen.param >= 0 && c->fx->param(m_chosen.param).keyIndex(m_chosen.frame) >= 0;
}

int TimelineWidget::targetVideoTrack() const
{
    const Track *t = m_project->track(m_targetVideo);
    if (t && t->kind == 0)
        return t->id;
    const QList<int32_t> video = m_project->trackIds(0);
    return video.isEmpty() ? 0 : video.first();
}

QPoint TimelineWidget::clipPoint(int clipId, qint64 frame) const
{
    return timeline::clipPoint(shown(), m_view, clipId, frame);
}

int TimelineWidget::rowBottom(int trackId) const
{
    return timeline::rowBottom(shown(), m_view, trackId);
}

QPoint TimelineWidget::trackCrossPoint(int trackId) const
{
    return timeline::trackCrossPoint(shown(), m_view, trackId);
}

QPoint TimelineWidget::keysButtonPoint(int trackId) const
{
    return timeline::keysButtonPoint(shown(), m_view, trackId);
}

QPoint TimelineWidget::patchButtonPoint(int trackId) const
{
    return timeline::patchButtonPoint(shown(), m_view, trackId);
}

QPoint TimelineWidget::lanePoint(int trackId, int lane, qint64 frame, int part) const
{
    return timeline::lanePoint(shown(), m_view, trackId, lane, frame, part);
}

int TimelineWidget::transitionTargetAt(const QPoint &point) const
{
    return timeline::transitionTargetAt(shown(), m_view, point);
}

void TimelineWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view.width = width();
    m_view.height = height();
    m_baseValid = false;
}

bool TimelineWidget::event(QEvent *event)
{
    // Delete on a chosen key is the timeline's own, before any window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal key press, which
        // reaches keyPressEvent(). Escape is claimed only during a drag and otherwise stays free
        // for shortcuts.
        if (((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && hasChosenKey())
            || (key->key() == Qt::Key_Escape && m_drag)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const timeline::Hit hit = timeline::hitTest(shown(), m_view, help->pos());
        if (hit.kind == timeline::HitKind::PatchButton) {
            const Track *t = shown().track(hit.track);
            QToolTip::showText(
                help->globalPos(),
                t && t->patched
                    ? tr("Source patch on: insert and overwrite put the source here. Click to leave this track out")
                    : tr("Source patch off: insert and overwrite leave this track alone. Click to patch it"),
                this);
            return true;
        }
    }
    return QWidget::event(event);
}

void TimelineWidget::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    // The preview goes with the drag, so the picture and index built from it must go too.
    if (on && m_drag) {
        m_drag.reset();
        invalidate();
    }
}

void TimelineWidget::setCommentMarks(const QList<CommentMark> &marks)
{
    m_comments = marks;
    invalidate();
}

QPoint TimelineWidget::commentPoint(qint64 frame) const
{
    return QPoint(timeline::frameX(m_view, frame), kCommentMarkY);
}

QString TimelineWidget::commentAt(QPoint point) const
{
    if (point.y() < 0 || point.y() > kCommentMarkY + kCommentMarkRadius || point.x() < timeline::kHeaderWidth)
        return {};
    for (const CommentMark &mark : m_comments) {
        // One pixel of slack around the radius: a mark at x 200 answers from 195 to 205. Where
        // marks overlap, the first in the list wins.
        if (std::abs(point.x() - timeline::frameX(m_view, mark.frame)) <= kCommentMarkRadius + 1)
            return mark.id;
    }
    return {};
}

void TimelineWidget::keyPressEvent(QKeyEvent *event)
{
    // Esc gives up a drag under way: nothing is sent.
    if (event->key() == Qt::Key_Escape && m_drag) {
        m_drag.reset();
        invalidate();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && hasChosenKey() && !m_readOnly) {
        Project copy = *m_project;
        Clip *c = copy.clip(m_chosen.clip);
        c->fx->params[m_chosen.param].removeKey(m_chosen.frame);
        // Cleared before the signal, so code run by it no longer finds the removed key chosen.
        m_chosen = {};
        emit edited(copy, tr("Remove key"));
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimelineWidget::wheelEvent(QWheelEvent *event)
{
    // A delta of 240 makes 2 steps and scrolls 120 pixels. Zoom uses only the sign: one event is
    // one factor of 1.25, however many steps it has.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        zoomBy(steps > 0 ? kWheelZoom : 1.0 / kWheelZoom);
    } else if ((event->modifiers() & Qt::ShiftModifier) || event->position().x() < kHeaderWidth) {
        // Over the track headers the wheel goes through the tracks, as far as the last one.
        View top = m_view;
        top.scrollY = 0;
        const QList<Row> all = rows(*m_project, top);
        // With scrollY at 0 the last row's bottom is the full height of the tracks: 700 in a
        // widget 500 high allows a scroll of 200. Tracks that all fit allow none.
        const int most = all.isEmpty() ? 0 : std::max(0, all.last().extentBottom() - height());
        m_view.scrollY = std::clamp(m_view.scrollY - steps * kWheelPixels, 0, most);
        m_baseValid = false;
        update();
    } else {
        m_view.scrollX = std::max(0, m_view.scrollX - steps * kWheelPixels);
        m_baseValid = false;
        update();
    }
    event->accept();
}

void TimelineWidget::seekTo(qint64 frame)
{
    setPlayhead(frame, false);
    // Sends the stored playhead, not the argument, so a negative frame goes out as 0.
    emit seekRequested(m_playhead);
}

} // namespace editor
