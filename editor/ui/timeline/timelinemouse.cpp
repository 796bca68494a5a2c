// Mouse edits and the keyframe lanes. A drag edits a copy of the project as
// it was at the press and shows it; the release sends it once by `edited`.
#include "editor/ui/timeline/timelinewidget.h"

#include "editor/model/editsupport.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace editor {

using namespace timeline;

namespace {

// Movement below this many pixels is a click, not a drag.
constexpr int kDragStart = 3;
constexpr int kSnapPixels = 6;

// Keys a parameter at a source frame with a value; the first key animates it.
void keyValue(Param &param, int64_t frame, double value)
{
    if (param.keys.isEmpty()) {
        param.value = value;
        param.setAnimated(true, frame);
    } else {
        param.setValueAt(frame, value);
    }
}

// Keeps a dragged value inside the limits that paramInfo gives for the parameter.
double clampedValue(int param, double value)
{
    const ParamInfo &info = paramInfo(param);
    return std::clamp(value, info.minimum, info.maximum);
}

// The step of a value drag per pixel.
double valueStep(int param)
{
    const ParamInfo &info = paramInfo(param);
    return info.step > 0 ? info.step : 1.0;
}

// Turns the lane index of a hit into the parameter it shows, or -1 when the hit is on no lane or
// the index is past the list. A track that is not found is read as a picture track.
int laneParam(const Project &project, const Hit &hit)
{
    const Track *t = project.track(hit.track);
    const QList<int> &params = laneParams(t ? t->kind : 0);
    return hit.lane >= 0 && hit.lane < params.size() ? params.at(hit.lane) : -1;
}

} // namespace

QSet<int32_t> TimelineWidget::dragSet(int32_t clip, Qt::KeyboardModifiers modifiers) const
{
    // Dragging a selected clip takes the whole selection along; dragging any other clip takes just
    // that one, before linked clips are added.
    QSet<int32_t> ids = m_selection.contains(clip) ? m_selection : QSet<int32_t>{clip};
    // Alt takes one clip of a linked pair.
    return (modifiers & Qt::AltModifier) ? ids : m_project->withLinked(ids);
}

// Gives the nearest cut, marker or playhead position within reach, or the frame unchanged when
// there is none. Clips in `moving` are left out, since they would otherwise stick to the edges
// they are being dragged away from.
int64_t TimelineWidget::snapped(int64_t frame, const QSet<int32_t> &moving) const
{
    if (!snapping)
        return frame;
    // The reach is fixed on screen and so varies in frames: 3 frames at scale 2, but 600 at scale
    // 0.01. At scale 48 it is below one frame, and nothing but an exact match remains.
    const double reach = kSnapPixels / m_view.scale;
    int64_t best = frame;
    double bestDistance = reach + 1;
    const auto consider = [&](int64_t candidate) {
        const double d = std::abs(double(candidate - frame));
        // The strict comparison leaves a tie to the candidate offered first: the playhead, then
        // clip edges in project order, then markers.
        if (d <= reach && d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    };
    consider(m_playhead);
    for (const Clip &c : std::as_const(m_project->clips)) {
        if (moving.contains(c.id))
            continue;
        consider(c.start);
        consider(edit::clipEnd(c));
    }
    for (const Marker &m : m_project->markers)
        consider(m.frame);
    return best;
}

void TimelineWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const Hit hit = hitTest(*m_project, m_view, pos);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A drag left over from a press whose release never arrived is dropped here without sending
    // its edit.
    m_drag.reset();
    const auto startDrag = [&](const Hit &h) {
        m_drag.emplace();
        m_drag->hit = h;
        m_drag->press = pos;
        m_drag->modifiers = mods;
        // Every move starts again from this snapshot, so the steps of a drag do not add up and
        // returning to the press point undoes it.
        m_drag->base = *m_project;
    };
    if (hit.kind == HitKind::Ruler) {
        // A comment on the ruler takes the click before seeking does, in read-only mode as well.
        if (const QString comment = commentAt(pos); !comment.isEmpty()) {
            emit commentClicked(comment);
            return;
        }
    }
    // The ruler, the lanes button and the header pass through because they touch the playhead and
    // the view, not the project. A press on a clip's body or trim zones still selects it with its
    // linked clips, and elsewhere it clears the selection.
    if (m_readOnly && hit.kind != HitKind::Ruler && hit.kind != HitKind::KeysButton && hit.kind != HitKind::Header) {
        const bool onClip = hit.kind == HitKind::ClipBody || hit.kind == HitKind::ClipStart || hit.kind == HitKind::ClipEnd;
        setSelection(onClip && m_project->clip(hit.clip) ? m_project->withLinked({hit.clip}) : QSet<int32_t>());
        return;
    }
    switch (hit.kind) {
    case HitKind::Ruler:
        seekTo(hit.frame);
        startDrag(hit);
        return;
    case HitKind::KeysButton:
        setLanesOpen(hit.track, !lanesOpen(hit.track));
        return;
    case HitKind::PatchButton: {
        Project copy = *m_project;
        if (Track *t = copy.track(hit.track)) {
            t->patched = !t->patched;
            emit edited(copy, tr("Source patching"));
        }
        return;
    }
    case HitKind::Cross: {
        Project copy = *m_project;
        if (copy.removeTrack(hit.track, true))
            emit edited(copy, tr("Remove track"));
        return;
    }
    case HitKind::Header:
        // Only a picture track can become the target; a click on a sound track's header does
        // nothing.
        if (const Track *t = m_project->track(hit.track); t && t->kind == 0) {
            m_targetVideo = t->id;
            invalidate();
        }
        return;
    case HitKind::RowEdge:
    case HitKind::TransitionEdge:
        startDrag(hit);
        return;
    case HitKind::LaneBack:
    case HitKind::LaneForward:
    case HitKind::LaneDiamond:
    case HitKind::Lane:
        laneClick(hit);
        return;
    case HitKind::LaneKey: {
        // The key is remembered by its source frame, which dragTo uses together with the parameter
        // to find it again in each copy.
        m_chosen = {hit.clip, laneParam(*m_project, hit), hit.keyFrame};
        startDrag(hit);
        const Clip *c = m_project->clip(hit.clip);
        // The value at the press is the base for a value drag, so the result depends on the
        // distance from the press and not on the number of move events.
        m_drag->startValue = c ? c->fx->param(m_chosen.param).valueAt(double(hit.keyFrame)) : 0;
        m_baseValid = false;
        update();
        return;
    }
    case HitKind::LaneValue: {
        const int param = laneParam(*m_project, hit);
        // The value area lies in the header and has no clip under it, so the one at the playhead
        // is edited.
        const Clip *c = m_project->clipAt(hit.track, m_playhead);
        if (!c || param < 0)
            return;
        startDrag(hit);
        // The clip is written into the stored hit because dragTo looks it up there and gives up
        // without one.
        m_drag->hit.clip = c->id;
        m_drag->startValue = c->fx->param(param).valueAt(double(keySourceFrame(*c, m_playhead)));
        return;
    }
    case HitKind::Empty:
        if (m_tool == 7) {
            clickAt(hit, mods);
            return;
        }
        // With Shift or Ctrl the selection stays, and the rubber band then adds to it through
        // selectionBefore.
        if (!m_selection.isEmpty() && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            setSelection({});
        startDrag(hit);
        m_drag->selectionBefore = m_selection;
        return;
    case HitKind::ClipBody:
    case HitKind::ClipStart:
    case HitKind::ClipEnd:
        if (m_tool == 1 || m_tool == 7) {
            clickAt(hit, mods);
            return;
        }
        if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
            QSet<int32_t> next = m_selection;
            const QSet<int32_t> group =
                (mods & Qt::AltModifier) ? QSet<int32_t>{hit.clip} : m_project->withLinked({hit.clip});
            // Taking a clip out of the selection ends the press here, since a drag would move a
            // clip just deselected. Adding one goes on to start a drag.
            if (next.contains(hit.clip)) {
                for (int32_t id : group)
                    next.remove(id);
                setSelection(next);
                return;
            }
            next.unite(group);
            setSelection(next);
        } else if (!m_selection.contains(hit.clip)) {
            // A plain press on a clip that is already selected does not reach this, which keeps
            // the whole selection together for a drag.
            setSelection((mods & Qt::AltModifier) ? QSet<int32_t>{hit.clip} : m_project->withLinked({hit.clip}));
        }
        startDrag(hit);
        return;
    case HitKind::None:
        return;
    }
}

void TimelineWidget::clickAt(const Hit &hit, Qt::KeyboardModifiers modifiers)
{
    if (m_tool == 7) {
        setSelection(m_project->selectForward(hit.frame, (modifiers & Qt::ShiftModifier) ? hit.track : 0));
        return;
    }
    if (m_tool == 1 && hit.clip != 0) {
        Project copy = *m_project;
        // The split reports whether it did anything, so a refused cut sends no edit.
        if (copy.splitClip(hit.clip, hit.frame))
            emit edited(copy, tr("Cut"));
    }
}

void TimelineWidget::laneClick(const Hit &hit)
{
    const int param = laneParam(*m_project, hit);
    if (param < 0)
        return;
    if (hit.kind == HitKind::Lane) {
        // A click on the bare lane drops the chosen key and moves the playhead there.
        m_chosen = {};
        m_baseValid = false;
        seekTo(hit.frame);
        return;
    }
    if (hit.kind == HitKind::LaneDiamond) {
        const Clip *c = m_project->clipAt(hit.track, m_playhead);
        if (!c)
            return;
        Project copy = *m_project;
        Clip *target = copy.clip(c->id);
        const int64_t source = keySourceFrame(*c, m_playhead);
        Param &p = target->fx->params[param];
        // The key takes the value the parameter already has at the playhead, so the value at that
        // frame stays the same. The clip came from m_project and the copy holds the same ids,
        // which is why target is not tested.
        keyValue(p, source, p.valueAt(double(source)));
        if (param == RotY)
            target->fx->is3d = true;
        emit edited(copy, tr("Key"));
        return;
    }
    // The arrows go to the nearest key before or after the playhead on the track.
    const bool back = hit.kind == HitKind::LaneBack;
    std::optional<int64_t> found;
    for (const Clip &c : std::as_const(m_project->clips)) {
        if (c.track != hit.track)
            continue;
        for (const Keyframe &k : c.fx->param(param).keys) {
            const int64_t at = keySequenceFrame(c, k.frame);
            // Positions are compared in sequence frames across all clips of the track. The strict
            // comparison skips a key right at the playhead: with keys at 10, 40 and 70 and the
            // playhead at 40, back goes to 10 and forward to 70.
            if (back ? at < m_playhead && (!found || at > *found) : at > m_playhead && (!found || at < *found))
                found = at;
        }
    }
    if (found)
        seekTo(*found);
}

void TimelineWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_drag || !(event->buttons() & Qt::LeftButton)) {
        // Without a drag a move only updates the cursor, and only for tool 0; the other tools keep
        // the cursor they have.
        if (m_tool == 0 && !m_drag) {
            const HitKind kind = hitTest(*m_project, m_view, pos).kind;
            if (kind == HitKind::ClipEnd || kind == HitKind::ClipStart || kind == HitKind::TransitionEdge)
                setCursor(Qt::SizeHorCursor);
            else if (kind == HitKind::RowEdge)
                setCursor(Qt::SizeVerCursor);
            else
                setCursor(Qt::ArrowCursor);
        }
        return;
    }
    // The threshold applies until the drag has begun. After that small distances count too, so the
    // pointer can be brought back to the exact starting point.
    if (!m_drag->moved && (pos - m_drag->press).manhattanLength() < kDragStart)
        return;
    m_drag->moved = true;
    dragTo(pos, event->modifiers());
}

// Computes the edit for the current pointer position from the press snapshot and stores it as the
// preview. Nothing is sent from here; finishDrag compares the preview with the snapshot and emits.
// Ruler and band drags return early and make no preview.
void TimelineWidget::dragTo(QPoint point, Qt::KeyboardModifiers modifiers)
{
    const Hit &hit = m_drag->hit;
    const Project &base = m_drag->base;
    if (hit.kind == HitKind::Ruler) {
        seekTo(frameAt(m_view, point.x()));
        return;
    }
    if (hit.kind == HitKind::Empty) {
        m_drag->band = QRect(m_drag->press, point).normalized();
        update();
        return;
    }
    // Distance on screen becomes whole frames, so 20 pixels at scale 2 are 10 frames.
    const int64_t delta = edit::nearest(double(point.x() - m_drag->press.x()) / m_view.scale);
    // Alt is read as it was at the press, so letting go of it during the drag does not change
    // which clips take part.
    const bool linked = !(m_drag->modifiers & Qt::AltModifier);
    Project copy = base;
    QString what;
    const Clip *clip = base.clip(hit.clip);
    const bool onClip = hit.kind == HitKind::ClipBody || hit.kind == HitKind::ClipStart || hit.kind == HitKind::ClipEnd
        || hit.kind == HitKind::TransitionEdge || hit.kind == HitKind::LaneValue || hit.kind == HitKind::LaneKey;
    if (onClip && !clip)
        return;
    switch (hit.kind) {
    case HitKind::RowEdge: {
        const QList<Row> all = rows(base, m_view);
        const Row *row = rowOf(all, hit.track);
        Track *t = copy.track(hit.track);
        if (!row || !t)
            return;
        // The top is taken from the snapshot's rows, and a row's top does not depend on its own
        // height, so the edge follows the pointer without drifting.
        t->height = std::clamp(point.y() - row->top, kMinRowHeight, kMaxRowHeight);
        what = tr("Track height");
        break;
    }
    case HitKind::TransitionEdge: {
        Clip *c = copy.clip(hit.clip);
        if (!c)
            return;
        // At least one frame remains, so dragging cannot remove the transition, and it cannot
        // outgrow its clip.
        c->transition.length = std::clamp<int64_t>(edit::addFrames(clip->transition.length, delta), 1, c->length);
        what = tr("Transition");
        break;
    }
    case HitKind::ClipBody:
        if (m_tool == 3) {
            // The picture follows the pointer: a drag to the right shows earlier source.
            copy.slipClip(hit.clip, -delta);
            what = tr("Slip");
        } else if (m_tool == 5) {
            copy.slideClip(hit.clip, delta);
            what = tr("Slide");
        } else {
            const QSet<int32_t> ids = dragSet(hit.clip, m_drag->modifiers);
            int64_t start = snapped(edit::addFrames(clip->start, delta), ids);
            // An unchanged start means nothing was within reach of it, and the end is tried
            // instead. At scale 2 a clip from 100 to 150 dragged by 48 has its end at 198; a cut
            // at 200 is within 3 frames, so the start becomes 150. When both could snap, the start
            // wins.
            if (start == edit::addFrames(clip->start, delta)) {
                const int64_t end = edit::addFrames(edit::clipEnd(*clip), delta);
                start = edit::subFrames(snapped(end, ids), clip->length);
            }
            int trackDelta = 0;
            const QList<Row> all = rows(base, m_view);
            const Row *over = rowAt(all, point.y());
            const Track *from = base.track(clip->track);
            // Clips change track only between rows of the same kind. Over another kind, or outside
            // the rows, the delta stays 0 and the move is in time only.
            if (over && from && over->kind == from->kind) {
                const QList<int32_t> list = base.trackIds(from->kind);
                // The step is counted in the order of trackIds and not in screen rows, because
                // picture tracks are drawn in reverse.
                trackDelta = int(list.indexOf(over->track) - list.indexOf(from->id));
            }
            copy.moveClips(ids, edit::subFrames(start, clip->start), hit.clip, trackDelta);
            what = tr("Move");
        }
        break;
    case HitKind::ClipEnd:
        // Ripple, roll and rate stretch use the plain pointer distance; only the ordinary trim
        // snaps.
        if (m_tool == 4) {
            copy.rippleTrimEnd(hit.clip, delta, linked);
            what = tr("Ripple trim");
        } else if (m_tool == 2) {
            copy.rollEdit(hit.clip, delta);
            what = tr("Roll");
        } else if (m_tool == 6) {
            copy.rateStretch(hit.clip, std::max<int64_t>(1, edit::addFrames(clip->length, delta)), linked);
            what = tr("Rate stretch");
        } else {
            const int64_t end = edit::clipEnd(*clip);
            // trimEnd takes a change, not a position: an end at 150 dragged by 48 and snapped to
            // 200 passes 50. The clip itself is excluded so that its old end does not hold the
            // edge back.
            copy.trimEnd(hit.clip, edit::subFrames(snapped(edit::addFrames(end, delta), {hit.clip}), end), linked);
            what = tr("Trim");
        }
        break;
    case HitKind::ClipStart:
        // Only ripple has its own behaviour at the start; every other tool that gets here does the
        // ordinary trim.
        if (m_tool == 4) {
            copy.rippleTrimStart(hit.clip, delta, linked);
            what = tr("Ripple trim");
        } else {
            const int64_t to = snapped(edit::addFrames(clip->start, delta), {hit.clip});
            copy.trimStart(hit.clip, edit::subFrames(to, clip->start), linked);
            what = tr("Trim");
        }
        break;
    case HitKind::LaneValue: {
        const int param = laneParam(base, hit);
        Clip *c = copy.clip(hit.clip);
        if (!c || param < 0)
            return;
        // Right or up raises the value, as on a slider.
        const double moved = double(point.x() - m_drag->press.x()) + double(m_drag->press.y() - point.y());
        // Both directions add up: 12 pixels right and 5 up at a step of 0.5 raise the value by 8.5
        // before it is limited.
        const double value = clampedValue(param, m_drag->startValue + moved * valueStep(param));
        // The copy is fresh on each move, so the whole drag leaves one key at the playhead's
        // source frame.
        keyValue(c->fx->params[param], keySourceFrame(*clip, m_playhead), value);
        if (param == RotY)
            c->fx->is3d = true;
        what = tr("Key value");
        break;
    }
    case HitKind::LaneKey: {
        const int param = m_chosen.param;
        Clip *c = copy.clip(hit.clip);
        if (!c || param < 0)
            return;
        QList<Keyframe> &keys = c->fx->params[param].keys;
        const int at = c->fx->params[param].keyIndex(hit.keyFrame);
        if (at < 0)
            return;
        // Shift is read live here, so pressing or releasing it during the drag switches between
        // changing the value and moving the key in time.
        if (modifiers & Qt::ShiftModifier) {
            // Upwards raises the value.
            keys[at].value =
                clampedValue(param, m_drag->startValue + double(m_drag->press.y() - point.y()) * valueStep(param));
            what = tr("Key value");
            // An earlier move in time may have changed the chosen frame, and this puts it back on
            // the key's original place.
            m_chosen.frame = hit.keyFrame;
        } else {
            const int64_t from = keySequenceFrame(*clip, hit.keyFrame);
            // The key is moved in sequence frames and kept on frames the clip covers: for a clip
            // from 100 to 150 the last one is 149.
            const int64_t to = std::clamp<int64_t>(edit::addFrames(from, delta), clip->start, edit::clipEnd(*clip) - 1);
            Keyframe key = keys.takeAt(at);
            key.frame = keySourceFrame(*clip, to);
            // A key already on the landing frame gives way to the moved one, so no frame holds
            // two. The moved key was taken out first and is not hit by this. Only the preview
            // loses the other key, and dragging on brings it back.
            keys.removeIf([&key](const Keyframe &k) { return k.frame == key.frame; });
            const auto pos =
                std::find_if(keys.begin(), keys.end(), [&key](const Keyframe &k) { return k.frame > key.frame; });
            // Inserting before the first later key keeps the list in frame order.
            keys.insert(pos, key);
            m_chosen.frame = key.frame;
            what = tr("Move key");
        }
        break;
    }
    default:
        return;
    }
    m_drag->preview = std::move(copy);
    m_drag->what = what;
    m_baseValid = false;
    m_indexValid = false;
    update();
}

void TimelineWidget::finishDrag()
{
    if (!m_drag)
        return;
    // The drag is taken out and cleared before any signal goes out, so code that reacts to the
    // edit finds no drag in progress.
    Drag drag = std::move(*m_drag);
    m_drag.reset();
    invalidate();
    // The band stays null unless the pointer really moved, so a mere click on free space does not
    // reach the selection below.
    if (!drag.band.isNull()) {
        QSet<int32_t> picked = drag.selectionBefore;
        const QList<Row> all = rows(*m_project, m_view);
        for (const Clip &c : std::as_const(m_project->clips)) {
            const Row *row = rowOf(all, c.track);
            // Touching the band is enough; a clip need not lie inside it. Clips are added to the
            // selection kept from the press.
            if (row && clipRect(m_view, *row, c).intersects(drag.band))
                picked.insert(c.id);
        }
        setSelection(picked);
        return;
    }
    // A click leaves no preview, and a drag that was brought back or had no effect leaves one
    // equal to the snapshot. Neither sends an edit.
    if (drag.preview && *drag.preview != drag.base)
        emit edited(*drag.preview, drag.what);
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        finishDrag();
    QWidget::mouseReleaseEvent(event);
}

void TimelineWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_readOnly)
        return;
    const Hit hit = hitTest(*m_project, m_view, event->position().toPoint());
    if (hit.kind == HitKind::Lane || hit.kind == HitKind::LaneKey) {
        const int param = laneParam(*m_project, hit);
        // The key goes to the frame that was clicked, not to the playhead as with the diamond
        // button.
        const Clip *c = m_project->clipAt(hit.track, hit.frame);
        if (!c || param < 0)
            return;
        Project copy = *m_project;
        Clip *target = copy.clip(c->id);
        const int64_t source = keySourceFrame(*c, hit.frame);
        Param &p = target->fx->params[param];
        keyValue(p, source, p.valueAt(double(source)));
        if (param == RotY)
            target->fx->is3d = true;
        // The new key becomes the chosen one before the edit is sent, so it is already set when
        // listeners react.
        m_chosen = {c->id, param, source};
        emit edited(copy, tr("Key"));
    } else if (const int transition = transitionAt(event->position().toPoint()); transition != 0) {
        editTransition(transition);
    } else if (hit.clip != 0 && (hit.kind == HitKind::ClipBody || hit.kind == HitKind::ClipStart)) {
        emit openClip(hit.clip);
    }
}

} // namespace editor
