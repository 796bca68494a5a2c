// How the effect controls show the clips at the playhead. A refresh runs on
// every playhead move while the controls are visible, so it reads nothing
// but the panel's own project.
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/maskeditor.h"

#include "common/colorwheel.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/effects/keyframelane.h"

#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace editor {

namespace {

// Marks the row of the mask path, which is no parameter. refreshKeyframeRows tests for this id and
// reads the clip's masks instead of calling paramOf with it.
constexpr int kMaskPathId = 1000;

// Ids from 0 up to ParamCount - 1 index the fixed parameters; an id outside that range is looked
// up with extraParam.
const Param &paramOf(const Animation &a, int id)
{
    return id >= 0 && id < ParamCount ? a.params.at(id) : a.extraParam(id);
}

} // namespace

void EffectControls::setPlayhead(qint64 frame)
{
    if (frame == m_playhead)
        return;
    // Stored before the visibility test, so a panel that skips this refresh still has the right
    // frame when it is next refreshed.
    m_playhead = frame;
    if (isVisible() && m_stack->currentIndex() == 1)
        refresh();
}

void EffectControls::refresh()
{
    // Stays set until the last row is filled, because setting a widget emits the same change
    // signals as a user's edit.
    m_filling = true;
    for (const auto &fill : std::as_const(m_soundRefreshers))
        fill();
    // Picture refreshers may use pictureClip() without a null test because they run only in this
    // branch; with no picture clip the clear refreshers run instead.
    if (pictureClip()) {
        for (const auto &fill : std::as_const(m_refreshers))
            fill();
    } else {
        for (const auto &fill : std::as_const(m_clearRefreshers))
            fill();
    }
    refreshKeyframeRows();
    m_filling = false;
    // The monitor draws and edits the mask the rows show.
    if (m_maskEditor) {
        const Clip *shown = pictureClip();
        const bool any = shown && !shown->fx->masks.isEmpty();
        // With no picture clip the editor gets clip 0 and mask -1. A clip without masks is still
        // passed by its id, but with mask -1.
        m_maskEditor->setClip(m_project, shown ? m_pictureClipId : 0, any ? m_currentMask : -1, m_playhead);
    }
    m_lane->update();
}

void EffectControls::refreshKeyframeRows()
{
    // Looked up once: a clip is found by a walk through the project's clips.
    const Clip *picture = pictureClip();
    const Clip *sound = soundClip();
    for (const KeyframeRow &r : std::as_const(m_keyframeRows)) {
        const Clip *clip = paramInfo(r.id).picture || r.id == kMaskPathId ? picture : sound;
        // Without a clip of its sort, a row keeps the state it last had.
        if (!clip)
            continue;
        const int64_t t = clipFrame(*clip);
        // The end is exclusive: a clip at 100 with length 50 covers frames 100 to 149. Outside it
        // the key button is never checked, whatever keyIndex finds.
        const bool inside = m_playhead >= clip->start && m_playhead < clip->start + clip->length;
        if (r.id == kMaskPathId) {
            const bool exists = m_currentMask >= 0 && m_currentMask < clip->fx->masks.size();
            // A null mask turns the tests below false, so the row shows unchecked and disabled
            // when the current index points at no mask.
            const Mask *m = exists ? &clip->fx->masks.at(m_currentMask) : nullptr;
            r.stopwatch->setEnabled(exists);
            r.key->setEnabled(exists);
            r.stopwatch->setChecked(m && m->keyed);
            r.key->setChecked(m && inside && m->keyIndex(t) >= 0);
            r.previous->setEnabled(m && m->keyed);
            r.next->setEnabled(m && m->keyed);
            continue;
        }
        const Param &p = paramOf(clip->fx, r.id);
        const bool animated = !p.keys.isEmpty();
        r.stopwatch->setChecked(animated);
        r.key->setEnabled(true);
        r.key->setChecked(inside && p.keyIndex(t) >= 0);
        r.previous->setEnabled(animated);
        r.next->setEnabled(animated);
        // A wheel shows three parameters with consecutive ids, starting at the row's own, so those
        // ids must stay next to each other.
        if (r.wheel) {
            r.wheel->setValue(p.valueAt(double(t)), paramOf(clip->fx, r.id + 1).valueAt(double(t)),
                              paramOf(clip->fx, r.id + 2).valueAt(double(t)));
            continue;
        }
        if (!r.box)
            continue;
        const ParamInfo &info = paramInfo(r.id);
        // Limits and value are shifted by the same amount for display only: with an offset of 100,
        // a stored range of -100 to 100 reads 0 to 200.
        const double offset = displayOffset(r.id);
        // A new range makes the whole column lay out again.
        const double low = info.minimum + offset;
        const double high = info.maximum + offset;
        if (r.box->minimum() != low || r.box->maximum() != high)
            r.box->setRange(low, high);
        // A box with focus does not take this value, so a moving playhead cannot replace a number
        // while it is typed.
        const double shown = p.valueAt(double(t)) + offset;
        // Setting an equal value still formats and sets the box's text.
        if (!r.box->hasFocus() && r.box->value() != shown)
            r.box->setValue(shown);
        // A parameter with keys counts as changed even where its value equals the default. The
        // comparison uses the stored value, without the display offset.
        const bool changedValue = animated || p.value != info.defaultValue;
        setStyleSheetIfChanged(r.box, changedValue ? changedValueStyle() : QString());
    }
}

QList<LaneRow> EffectControls::laneRows() const
{
    QList<LaneRow> rows;
    QWidget *inner = m_scroll->widget();
    for (const KeyframeRow &r : m_keyframeRows) {
        const Clip *clip = clipOfParam(r.id);
        // isVisibleTo asks about visibility relative to the scrolled widget, so rows inside a
        // hidden ancestor below it are left out, while hiding the whole panel does not empty the
        // list.
        if (!clip || r.row->isHidden() || (inner && !r.row->isVisibleTo(inner)))
            continue;
        rows.append({r.id, clip->id, r.row});
    }
    return rows;
}

bool EffectControls::laneHasRow(int id) const
{
    for (const LaneRow &r : laneRows()) {
        if (r.id == id)
            return true;
    }
    return false;
}

std::pair<int64_t, int64_t> EffectControls::laneRange() const
{
    // The first clip found replaces the defaults instead of being merged with them, or the 0 would
    // always win the minimum. Clips at 100 to 200 and 150 to 260 give {100, 260}; with no clip the
    // range is {0, 1}, so it is never empty.
    bool any = false;
    int64_t first = 0;
    int64_t last = 1;
    for (const Clip *c : {pictureClip(), soundClip()}) {
        if (!c)
            continue;
        first = any ? std::min(first, c->start) : c->start;
        last = any ? std::max(last, c->start + c->length) : c->start + c->length;
        any = true;
    }
    return {first, last};
}

} // namespace editor
