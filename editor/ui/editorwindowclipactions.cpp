// Clip actions: breaking compound clips apart, balancing a clip's white,
// matching its colour to a reference and the false-colour view.
#include "editor/ui/editorwindow.h"

#include "editor/effects/gradeexport.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/referencepanel.h"
#include "editor/ui/timelinewidget.h"
#include "editor/ui/videoview.h"

#include <algorithm>

namespace editor {

namespace {

// Turns the reason word that breakApart() leaves behind into a sentence for the status line. A
// word not listed here, or no reason at all because no clip was found, ends at the general hint.
QString refusalText(const QString &reason)
{
    if (reason == QLatin1String("multicam"))
        return EditorWindow::tr("A multi-camera clip is switched, not broken apart");
    if (reason == QLatin1String("retimed"))
        return EditorWindow::tr("Set the clip back to normal speed before breaking it apart");
    if (reason == QLatin1String("locked"))
        return EditorWindow::tr("The clip's track is locked");
    return EditorWindow::tr("Select a compound or nested clip");
}

} // namespace

void EditorWindow::breakApartSelected()
{
    // Ascending ids, so that the same selection always breaks apart the same way.
    QList<int32_t> candidates;
    // Only clips whose media is a generated sequence qualify, so ordinary clips in a mixed
    // selection are passed over without a message.
    for (int32_t id : m_timeline->selection()) {
        const Clip *c = project().clip(id);
        const Media *m = c ? project().mediaById(c->media) : nullptr;
        if (m && m->generator == QLatin1String("sequence"))
            candidates.append(id);
    }
    std::sort(candidates.begin(), candidates.end());
    // With no compound clip selected, the clip under the playhead on the target track is tried. It
    // is not filtered by kind, so breakApart() can refuse it and supply the reason for the
    // message.
    if (candidates.isEmpty()) {
        if (const Clip *c = project().clipAt(m_timeline->targetVideoTrack(), m_timeline->playhead()))
            candidates.append(c->id);
    }
    // All the clips are broken apart in one copy, which makes the whole selection a single undo
    // step and leaves the project alone when nothing works.
    Project next = project();
    QSet<int32_t> handled;
    QSet<int32_t> pieces;
    QString reason;
    bool effectsLost = false;
    for (int32_t id : std::as_const(candidates)) {
        // Looked up afresh in the copy each time, because an earlier pass may have changed it. A
        // clip linked to one already handled is skipped, so a linked pair is not broken twice.
        const Clip *c = next.clip(id);
        if (handled.contains(id) || !c)
            continue;
        handled.unite(next.withLinked({id}));
        // Read before breakApart() changes the copy that c points into.
        const bool plain = c->fx.isDefault();
        const QList<int32_t> made = next.breakApart(id, &reason);
        for (int32_t piece : made)
            pieces.insert(piece);
        if (!plain && !made.isEmpty())
            effectsLost = true;
    }
    // A refusal is shown only when no clip at all came apart.
    if (pieces.isEmpty()) {
        showStatus(refusalText(reason));
        return;
    }
    m_undo->commit(next, tr("Break apart"));
    // Follows the commit because the new pieces exist only in the committed project.
    m_timeline->setSelection(pieces);
    if (effectsLost)
        showStatus(tr("The compound clip's own effects are not carried over to its pieces"));
}

void EditorWindow::autoWhiteBalance()
{
    Project next = project();
    Clip *clip = next.clip(m_colorPanel->clipId());
    if (!clip) {
        showStatus(tr("Select a clip for its colour first"));
        return;
    }
    const std::array<double, 3> gains = measureWhiteBalance(m_programMonitor->view()->picture());
    const qint64 frame = m_colorPanel->clipFrame();
    const ParamId ids[] = {GainR, GainG, GainB};
    for (int i = 0; i < 3; ++i) {
        Param &p = clip->fx.params[ids[i]];
        // The measured gain multiplies the one already set at this frame: 1.2 with a measured 1.1
        // becomes 1.32, while 1.8 with 1.3 would be 2.34 and stops at 2.0.
        p.setValueAt(frame, std::clamp(p.valueAt(double(frame)) * gains[size_t(i)], 0.0, 2.0));
    }
    m_undo->commit(next, tr("Auto white balance"));
}

void EditorWindow::matchColour(bool toReference)
{
    Project next = project();
    Clip *clip = next.clip(m_colorPanel->clipId());
    if (!clip) {
        showStatus(tr("Select a clip for its colour first"));
        return;
    }
    QImage reference;
    if (toReference) {
        reference = m_reference->picture();
        if (reference.isNull()) {
            showStatus(tr("Hold a frame or open a picture in the reference monitor first"));
            return;
        }
    } else {
        const Clip *before = nullptr;
        // Keeps the clip with the latest end that is not past this clip's start; a gap is allowed.
        // For a start at 100, ends at 40 and 90 give the one at 90, and an end at 110 is ignored.
        for (const Clip *c : next.clipsOnTrack(clip->track)) {
            if (c->id != clip->id && c->start + c->length <= clip->start
                && (!before || c->start + c->length > before->start + before->length))
                before = c;
        }
        if (!before) {
            showStatus(tr("There is no clip before this one on its track"));
            return;
        }
        constexpr int kReferenceWidth = 480;
        // Keeps the sequence's shape: 1920 by 1080 gives 480 by 270. The two max() calls prevent a
        // division by zero and a picture without height.
        const int height = std::max(
            1, int(std::lround(double(kReferenceWidth) * next.size.height() / std::max(1, next.size.width()))));
        // Takes the middle of the earlier clip: start 50 and length 40 give frame 70.
        reference =
            renderFrame(m_context, project(), before->start + before->length / 2, QSize(kReferenceWidth, height));
    }
    const qint64 frame = m_colorPanel->clipFrame();
    const ParamId liftIds[] = {LiftR, LiftG, LiftB};
    const ParamId gainIds[] = {GainR, GainG, GainB};
    std::array<double, 3> lift{};
    std::array<double, 3> gain{};
    for (size_t i = 0; i < 3; ++i) {
        lift[i] = clip->fx.param(liftIds[i]).valueAt(double(frame));
        gain[i] = clip->fx.param(gainIds[i]).valueAt(double(frame));
    }
    // The current lift and gain go in with the picture, and the results replace them at the same
    // frame rather than being added.
    const ColorMatch match = matchColors(m_programMonitor->view()->picture(), reference, lift, gain);
    for (size_t i = 0; i < 3; ++i) {
        clip->fx.params[liftIds[i]].setValueAt(frame, match.lift[i]);
        clip->fx.params[gainIds[i]].setValueAt(frame, match.gain[i]);
    }
    m_undo->commit(next, toReference ? tr("Match the reference") : tr("Match the clip before"));
}

void EditorWindow::setFalseColour(bool on)
{
    constexpr int kFalseColourGuide = 16;
    const int guides = m_programMonitor->guides();
    // Sets or clears one bit and keeps the other guides: 5 becomes 21 when switched on and 5 again
    // when switched off.
    m_programMonitor->setGuides(on ? guides | kFalseColourGuide : guides & ~kFalseColourGuide);
    m_colorPanel->setFalseColourChecked(on);
    showStatus(on ? tr("False colour: purple and blue dark, green middle grey, pink skin, yellow near white, red "
                       "clipped")
                  : tr("False colour off"));
}

} // namespace editor
