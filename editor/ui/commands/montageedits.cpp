/*
 * Holds the table of named montage edits and finds one by its id. Each row pairs an id and a label
 * with a function that changes the project in place, and with the kind of target it needs. The
 * functions take their clips from the selection or the playhead, and the clip edits pass over an
 * empty list. What they return carries a key string, the ids of newly made clips, or a cut that
 * lies outside the selection.
 */
#include "editor/ui/commands/montageedits.h"

#include <QCoreApplication>

#include <algorithm>

namespace editor {

namespace {

using Apply = std::function<EditOutcome(Project &, const EditSpot &)>;

// Each clip of the list and its linked partners is handled once.
template <typename F>
void forEachUnlinked(Project &p, const QList<int32_t> &ids, F f)
{
    // Of a linked pair 3 and 4, both in the list, f is called for 3 alone, so an edit is not
    // applied a second time through the partner.
    QSet<int32_t> done;
    for (int32_t id : ids) {
        // The clip is looked up at each turn, as an earlier call of f may have changed the
        // project.
        if (done.contains(id) || !p.clip(id))
            continue;
        // The partners are noted before f runs, while the links are still as the edit found them.
        done.unite(p.withLinked({id}));
        f(id);
    }
}

// Unlike selectedOrUnderPlayhead this never falls back to the playhead, so the edits built on it
// do nothing without a selection.
QList<int32_t> selectedIds(const Project &p, const EditSpot &s)
{
    QList<int32_t> ids;
    for (int32_t id : ascendingIds(s.selection)) {
        if (p.clip(id))
            ids.append(id);
    }
    return ids;
}

// Only the pointer to the key is captured, and the lambda lives on in the static table, so the key
// must be a string literal or last equally long.
Apply trimOne(bool startEdge, int64_t delta, const char *key)
{
    return [startEdge, delta, key](Project &p, const EditSpot &s) {
        forEachUnlinked(p, selectedOrUnderPlayhead(p, s), [&](int32_t id) {
            if (startEdge)
                p.trimStart(id, delta, true);
            else
                p.trimEnd(id, delta, true);
        });
        return EditOutcome{QLatin1String(key), std::nullopt};
    };
}

Apply slipOrSlide(bool slide, int64_t delta)
{
    return [slide, delta](Project &p, const EditSpot &s) {
        const QList<int32_t> ids = selectedOrUnderPlayhead(p, s);
        forEachUnlinked(p, ids, [&](int32_t id) {
            if (slide)
                p.slideClip(id, delta);
            else
                p.slipClip(id, delta);
        });
        // The key names the first clip but not the direction: moving clip 12 earlier and then
        // later gives "slip/12" both times, while the trims have a key for each direction.
        const QString prefix = slide ? QStringLiteral("slide/%1") : QStringLiteral("slip/%1");
        return EditOutcome{ids.isEmpty() ? QString() : prefix.arg(ids.constFirst()), std::nullopt};
    };
}

Apply nudge(int64_t delta)
{
    return [delta](Project &p, const EditSpot &s) {
        const QList<int32_t> ids = selectedIds(p, s);
        // The whole selection moves in a single call, not clip by clip, with the lowest id as the
        // reference clip passed along.
        if (!ids.isEmpty())
            p.moveClips(QSet<int32_t>(ids.cbegin(), ids.cend()), delta, ids.constFirst(), 0);
        return EditOutcome{QStringLiteral("nudge"), std::nullopt};
    };
}

Apply ripple(bool previous)
{
    return [previous](Project &p, const EditSpot &s) {
        EditOutcome outcome;
        int32_t owner = 0;
        // The cut has to be read before trimToPlayhead runs, because the trim can move the very
        // edges it is compared with. A negative value means that no cut was found.
        const int64_t cut = p.playheadCut(s.playhead, previous, &owner);
        // The nearest cut of any track wins; when that is not an edge of the
        // selection, the editor is told which one it was.
        const bool ownEdge = std::any_of(s.selection.cbegin(), s.selection.cend(), [&p, cut](int32_t id) {
            const Clip *c = p.clip(id);
            return c && (c->start == cut || c->start + c->length == cut);
        });
        // With one selected clip starting at 100 and 50 long, a cut at 150 is its own edge, while
        // a cut at 120 is reported with the track of its owner. An empty selection reports
        // nothing.
        if (cut >= 0 && !s.selection.isEmpty() && !ownEdge) {
            outcome.foreignCut = cut;
            outcome.foreignCutTrack = p.clip(owner)->track;
        }
        p.trimToPlayhead(s.playhead, previous);
        return outcome;
    };
}

EditOutcome extend(Project &p, const EditSpot &s)
{
    QList<int32_t> ids = selectedIds(p, s);
    if (ids.isEmpty()) {
        // Unselected: the clip nearest the playhead on the target track.
        const int32_t track = s.targetTrack;
        const Clip *best = nullptr;
        qint64 distance = 0;
        for (const Clip *c : p.clipsOnTrack(track)) {
            // A clip is as far away as its nearer edge: with the playhead at 100, a clip from 60
            // to 90 is 10 away and one from 105 to 200 is 5 away, so the second is taken.
            const qint64 d = std::min(std::llabs(c->start - s.playhead), std::llabs(c->start + c->length - s.playhead));
            if (!best || d < distance) {
                best = c;
                distance = d;
            }
        }
        if (best)
            ids.append(best->id);
    }
    forEachUnlinked(p, ids, [&](int32_t id) { p.extendEdit(id, s.playhead); });
    return {};
}

EditOutcome reverse(Project &p, const EditSpot &s)
{
    forEachUnlinked(p, selectedIds(p, s), [&](int32_t id) {
        const Clip *c = p.clip(id);
        // The speed is passed back unchanged, so just the direction turns. Each clip turns from
        // its own state, so a mixed selection stays mixed.
        p.setClipSpeed({id}, c->speed, !c->reverse, false);
    });
    return {};
}

EditOutcome duplicate(Project &p, const EditSpot &s)
{
    const QList<int32_t> ids = selectedIds(p, s);
    if (ids.isEmpty())
        return {};
    const QList<int32_t> made = p.duplicateClips(QSet<int32_t>(ids.cbegin(), ids.cend()));
    // Hands back the ids of the copies, not of the clips they were made from.
    return {QString(), QSet<int32_t>(made.cbegin(), made.cend())};
}

EditOutcome enable(Project &p, const EditSpot &s)
{
    const QList<int32_t> ids = selectedOrUnderPlayhead(p, s);
    // all_of is true for an empty list, so without this return the call below would go ahead with
    // nothing to switch.
    if (ids.isEmpty())
        return {};
    // All on becomes all off; a mixed selection is turned on.
    const bool allOn = std::all_of(ids.cbegin(), ids.cend(), [&p](int32_t id) { return p.clip(id)->enabled; });
    // The state is judged on the listed clips alone, but the change reaches their linked partners:
    // a clip that is on, linked to one that is off and not listed, turns both off.
    p.setClipsEnabled(p.withLinked(QSet<int32_t>(ids.cbegin(), ids.cend())), !allOn);
    return {};
}

EditOutcome link(Project &p, const EditSpot &s)
{
    const QList<int32_t> ids = selectedIds(p, s);
    if (!ids.isEmpty())
        p.linkClips(QSet<int32_t>(ids.cbegin(), ids.cend()));
    return {};
}

EditOutcome gaps(Project &p, const EditSpot &)
{
    p.closeGaps();
    return {};
}

Apply splitEdit(bool jCut)
{
    return [jCut](Project &p, const EditSpot &s) {
        // The selection is widened by its linked partners first, so selecting one side of a linked
        // pair is enough.
        p.makeSplitEdit(p.withLinked(s.selection), s.playhead, jCut);
        return EditOutcome{};
    };
}

EditOutcome markClip(Project &p, const EditSpot &s)
{
    const QList<int32_t> ids = selectedOrUnderPlayhead(p, s);
    if (!ids.isEmpty()) {
        // Only the clip with the lowest id is marked when several are selected.
        const Clip *c = p.clip(ids.constFirst());
        p.markIn = c->start;
        // The Out mark is the last frame inside the clip: a start of 100 and a length of 50 give
        // marks 100 and 149.
        p.markOut = c->start + c->length - 1;
    }
    return {QStringLiteral("marks"), std::nullopt};
}

EditOutcome clearMarks(Project &p, const EditSpot &)
{
    // -1 stands for no mark. The key is the same as in markClip, so setting and clearing marks
    // report alike.
    p.markIn = -1;
    p.markOut = -1;
    return {QStringLiteral("marks"), std::nullopt};
}

EditOutcome clipMarker(Project &p, const EditSpot &s)
{
    const QList<int32_t> ids = selectedOrUnderPlayhead(p, s);
    for (int32_t id : ids) {
        // Stops at the first clip that accepts the marker, so at most one is added; when clip 3
        // refuses it, clip 8 is tried next.
        if (p.addClipMarker(id, s.playhead, QString()))
            break;
    }
    return {};
}

// The labels are only tagged for translation here and stored untranslated, so showing one takes a
// translate call with the same context. Several rows share a label, which leaves the id as the way
// to tell them apart. The needs of a row must fit the lookup in its function: SelectionOrClipHere
// goes with selectedOrUnderPlayhead, Selection with the edits that use the selection alone.
QList<MontageEdit> buildEdits()
{
    return {
        {QStringLiteral("rippleStart"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Ripple trim"), ripple(true),
         EditNeeds::ClipAtPlayhead},
        {QStringLiteral("rippleEnd"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Ripple trim"), ripple(false),
         EditNeeds::ClipAtPlayhead},
        {QStringLiteral("extend"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Extend edit"), extend, EditNeeds::Clips},
        {QStringLiteral("nudgeLeft"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Nudge"), nudge(-1),
         EditNeeds::Selection},
        {QStringLiteral("nudgeRight"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Nudge"), nudge(1),
         EditNeeds::Selection},
        {QStringLiteral("reverse"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Play backwards"), reverse,
         EditNeeds::Selection},
        {QStringLiteral("duplicate"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Duplicate"), duplicate,
         EditNeeds::Selection},
        {QStringLiteral("enable"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Turn clips on or off"), enable,
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("link"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Link or unlink"), link,
         EditNeeds::Selection},
        {QStringLiteral("gaps"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Close all gaps"), gaps, EditNeeds::Clips},
        {QStringLiteral("jCut"), QT_TRANSLATE_NOOP("editor::MontageEdits", "J-cut"), splitEdit(true),
         EditNeeds::Selection},
        {QStringLiteral("lCut"), QT_TRANSLATE_NOOP("editor::MontageEdits", "L-cut"), splitEdit(false),
         EditNeeds::Selection},
        {QStringLiteral("markClip"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Mark the clip"), markClip,
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("clearMarks"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Clear In and Out"), clearMarks,
         EditNeeds::Nothing},
        {QStringLiteral("clipMarker"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Clip marker"), clipMarker,
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("trimStartEarlier"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Trim"),
         trimOne(true, -1, "trimStartEarlier"), EditNeeds::SelectionOrClipHere},
        {QStringLiteral("trimStartLater"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Trim"),
         trimOne(true, 1, "trimStartLater"), EditNeeds::SelectionOrClipHere},
        {QStringLiteral("trimEndShorter"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Trim"),
         trimOne(false, -1, "trimEndShorter"), EditNeeds::SelectionOrClipHere},
        {QStringLiteral("trimEndLonger"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Trim"),
         trimOne(false, 1, "trimEndLonger"), EditNeeds::SelectionOrClipHere},
        {QStringLiteral("slipEarlier"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Slip"), slipOrSlide(false, -1),
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("slipLater"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Slip"), slipOrSlide(false, 1),
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("slideEarlier"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Slide"), slipOrSlide(true, -1),
         EditNeeds::SelectionOrClipHere},
        {QStringLiteral("slideLater"), QT_TRANSLATE_NOOP("editor::MontageEdits", "Slide"), slipOrSlide(true, 1),
         EditNeeds::SelectionOrClipHere},
    };
}

} // namespace

const QList<MontageEdit> &montageEdits()
{
    // Built at the first call and constant afterwards, so the pointers montageEdit gives out stay
    // valid while the program runs.
    static const QList<MontageEdit> edits = buildEdits();
    return edits;
}

// The id must match exactly, including case; an unknown one gives nullptr, which the caller has to
// test for.
const MontageEdit *montageEdit(const QString &id)
{
    for (const MontageEdit &e : montageEdits()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

} // namespace editor
