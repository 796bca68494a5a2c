/*
 * Runs random edits on small projects and checks the result after each one. scene() builds a
 * starting timeline from a seed, steps() lists the edits, and fault() compares the project before
 * and after a step. A Run carries the project together with its random generator, so the choice of
 * edit and its arguments come from the same seeded stream. After the rules of fault() and the
 * model's own consistency check, the project is written, read back and written again, and the two
 * texts must match.
 */
#include "tst_editsfixture.h"

#include "editor/model/compound.h"
#include "editor/model/document.h"

#include <QRandomGenerator>
#include <QTest>

using namespace editor;
using namespace edits;

// Long random runs of every edit on small timelines with linked pictures and
// sounds, stills, a locked and an unsynced track. Whatever an edit does, the
// open sequence stays sound, and its document reads back to the same bytes.

namespace {

// The highest id in use anywhere, stored sequences included. Links count too: a link may name a
// clip that is gone, and a new clip given that id would find itself linked.
int32_t largestId(const Project& p)
{
    int32_t top = p.sequenceId;
    const auto body = [&top](const QList<Track>& tracks, const QList<Clip>& clips) {
        for (const Track& t : tracks)
            top = std::max(top, t.id);
        for (const Clip& c : clips)
            top = std::max({top, c.id, c.link});
    };
    body(p.tracks, p.clips);
    for (const Sequence& s : p.sequences) {
        top = std::max(top, s.id);
        body(s.tracks, s.clips);
    }
    for (const Media& m : p.media)
        top = std::max(top, m.id);
    return top;
}

// What is wrong with `after`, empty when nothing; `before` is the state the edit started from.
QString fault(const Project& before, const Project& after, bool sameSequence, bool takesCameras)
{
    QSet<int32_t> ids;
    for (qsizetype i = 0; i < after.clips.size(); ++i) {
        const Clip& c = after.clips.at(i);
        if (ids.contains(c.id))
            return QStringLiteral("clip id %1 twice").arg(c.id);
        ids.insert(c.id);
        // The speed test is written as "not within range" so that NaN, for which each comparison
        // is false, is caught as well.
        if (c.length < 1 || c.start < 0 || c.in < 0 || !(c.speed >= 0.1 && c.speed <= 10))
            return QStringLiteral("clip %1 out of range").arg(c.id);
        if (!after.track(c.track))
            return QStringLiteral("clip %1 on no track").arg(c.id);
        const Clip* prev = i > 0 ? &after.clips.at(i - 1) : nullptr;
        // Clips are ordered by track id and then by start. Two on one track may have the same
        // start here; overlap is looked at further down.
        if (prev && (prev->track > c.track || (prev->track == c.track && prev->start > c.start)))
            return QStringLiteral("clips out of order");
    }
    // The counter has to be strictly above the highest id, or the next id taken would already be
    // in use.
    if (after.nextId <= largestId(after))
        return QStringLiteral("counter not above every id");
    // An edit may set these while it works but must leave them empty, or they would still be there
    // for the next one.
    if (!after.rippleTracks.isEmpty())
        return QStringLiteral("ripple tracks left set");
    // Once another sequence is open, the clips before and after belong to different timelines, and
    // comparing them would report changes that no edit made.
    if (!sameSequence)
        return {};
    for (const Clip& a : after.clips) {
        for (const Clip& b : after.clips) {
            const Clip* a0 = before.clip(a.id);
            const Clip* b0 = before.clip(b.id);
            // An overlap counts only if the same two clips did not overlap before the step. The
            // loops also pair a clip with itself, so this relies on overlaps() being false for
            // that pair.
            if (overlaps(a, b) && !(a0 && b0 && overlaps(*a0, *b0)))
                return QStringLiteral("clips %1 and %2 run into each other").arg(a.id).arg(b.id);
        }
    }
    // A multi-camera clip takes its cameras from locked tracks too: each one
    // gone is in the clip's sequence, and the clip itself takes their place.
    const auto takenAsCamera = [&](int32_t id) {
        // True when the clip now sits in a multi-camera sequence made by this very step. If the
        // sequence was there before, the step cannot have moved the clip into it, and the loss
        // stands as a fault.
        for (const editor::Sequence& s : after.sequences) {
            if (!s.multicam || !std::any_of(s.clips.cbegin(), s.clips.cend(), [id](const Clip& c) { return c.id == id; }))
                continue;
            for (const editor::Sequence& old : before.sequences) {
                if (old.id == s.id)
                    return false;
            }
            return true;
        }
        return false;
    };
    // Uses the locks as they were before the step, since those are what the edit had to respect.
    for (const Track& t : before.tracks) {
        if (!t.locked)
            continue;
        for (const Clip& c : before.clips) {
            if (c.track != t.id)
                continue;
            // The same clip is looked up by id, so a clip that was removed and made again under a
            // new id counts as changed.
            const Clip* now = after.clip(c.id);
            if (!now && takesCameras && takenAsCamera(c.id))
                continue;
            if (!now || now->track != c.track || now->start != c.start || now->length != c.length || now->in != c.in
                || now->speed != c.speed)
                return QStringLiteral("clip %1 on a locked track changed").arg(c.id);
        }
        for (const Clip& c : after.clips) {
            // A new clip on a locked track passes only in the multi-camera step and only when its
            // media has angles, which makes it the clip standing in for the cameras.
            if (c.track == t.id && !before.clip(c.id) && !(takesCameras && after.angleCount(c.media) > 0))
                return QStringLiteral("a clip was put on a locked track");
        }
    }
    return {};
}

struct Run {
    Project p;
    QRandomGenerator rng;
    int32_t file = 0;
    int32_t still = 0;

    // Gives 0 up to below - 1, so n(2) serves as a coin toss and n(5) is zero one time in five.
    int n(int below) { return int(rng.bounded(below)); }
    // From -100 to 99, so edits are pushed both ways and often further than a clip allows.
    int64_t delta() { return n(200) - 100; }
    int64_t frame() { return n(400); }
    // With no clips left it gives an id that no clip here has, so the edits are also tried on a
    // clip that does not exist.
    int32_t anyClip() { return p.clips.isEmpty() ? 99999 : p.clips.at(n(int(p.clips.size()))).id; }
    int32_t track(int kind)
    {
        // Needs at least one track of the kind, because at() must not be called on an empty list.
        const QList<int32_t> ids = p.trackIds(kind);
        return ids.at(n(int(ids.size())));
    }
};

Run scene(quint32 seed)
{
    // The members are filled in the order they are declared, project first and generator second;
    // file and still keep 0 until set below.
    Run r {Project(), QRandomGenerator(seed)};
    r.file = addFile(r.p, 500);
    r.still = addStill(r.p);
    r.p.addTrack(0);
    r.p.addTrack(1);
    for (int i = 0; i < 6; ++i) {
        // One link id for the picture and the sound of a pair. It is taken even if the pair then
        // finds no room, which leaves a harmless gap in the numbers.
        const int32_t link = r.p.takeId();
        const int64_t start = r.n(300);
        const int64_t length = 1 + r.n(80);
        const int32_t v = r.track(0);
        const int32_t a = r.track(1);
        // True when nothing on the track meets the range. Ends do not count: with a clip from 10
        // to 20, a new one may start at 20 but not at 19.
        const auto free = [&r, start, length](int32_t t) {
            return std::none_of(r.p.clips.cbegin(), r.p.clips.cend(), [&](const Clip& c) {
                return c.track == t && c.start < start + length && start < c.start + c.length;
            });
        };
        // Both tracks must have room, so that no half of a linked pair is placed alone and the
        // scene starts without overlaps.
        if (free(v) && free(a)) {
            // One picture in five is a still; the sound comes from the file either way.
            put(r.p, r.n(5) ? r.file : r.still, v, start, length, r.n(100), link);
            put(r.p, r.file, a, start, length, r.n(100), link);
        }
    }
    // About half the scenes lock one track, and a third take one out of sync. The two draws are
    // separate and may hit the same track.
    if (r.n(2))
        r.p.tracks[r.n(int(r.p.tracks.size()))].locked = true;
    if (r.n(3) == 0)
        r.p.tracks[r.n(int(r.p.tracks.size()))].sync = false;
    return r;
}

using Step = std::function<void(Run&)>;

const QList<std::pair<const char*, Step>>& steps()
{
    // Built once and picked from by index, so adding or moving an entry changes what each seed
    // runs. The names appear in failure messages, and "multicam" is also compared in the test to
    // allow cameras to leave locked tracks; renaming it there means renaming it here.
    static const QList<std::pair<const char*, Step>> list {
        {"place", [](Run& r) { r.p.placeMedia(r.file, r.n(50), 1 + r.n(100), r.frame(), r.track(0), r.track(1), r.n(2)); }},
        {"remove", [](Run& r) { r.p.removeClips({r.anyClip()}, r.n(2)); }},
        {"move", [](Run& r) { const int32_t c = r.anyClip(); r.p.moveClips(r.p.withLinked({c}), r.delta(), c, r.n(5) - 2); }},
        {"duplicate", [](Run& r) { r.p.duplicateClips(r.p.withLinked({r.anyClip()})); }},
        {"trim start", [](Run& r) { r.p.trimStart(r.anyClip(), r.delta(), r.n(2)); }},
        {"trim end", [](Run& r) { r.p.trimEnd(r.anyClip(), r.delta(), r.n(2)); }},
        {"ripple trim start", [](Run& r) { r.p.rippleTrimStart(r.anyClip(), r.delta(), r.n(2)); }},
        {"ripple trim end", [](Run& r) { r.p.rippleTrimEnd(r.anyClip(), r.delta(), r.n(2)); }},
        {"roll", [](Run& r) { r.p.rollEdit(r.anyClip(), r.delta()); }},
        {"extend", [](Run& r) { r.p.extendEdit(r.anyClip(), r.frame()); }},
        {"Q or W", [](Run& r) { r.p.trimToPlayhead(r.frame(), r.n(2)); }},
        {"split", [](Run& r) { r.p.splitClip(r.anyClip(), r.frame()); }},
        {"split at offsets", [](Run& r) { r.p.splitClipAt(r.anyClip(), {r.n(50), r.n(50)}); }},
        {"cut all", [](Run& r) { r.p.cutAll(r.frame()); }},
        {"join", [](Run& r) { r.p.joinClips(r.anyClip()); }},
        {"speed", [](Run& r) { r.p.setClipSpeed({r.anyClip()}, 0.05 + r.n(300) / 20.0, r.n(2), r.n(2)); }},
        {"ramp", [](Run& r) { r.p.setClipRamp(r.anyClip(), {{0, 1.0 + r.n(5)}, {r.n(100) / 100.0, 0.5 + r.n(4)}, {1, 2}}, r.n(2)); }},
        {"rate stretch", [](Run& r) { r.p.rateStretch(r.anyClip(), r.n(300), r.n(2)); }},
        {"freeze frame", [](Run& r) { r.p.insertFreezeFrame(r.anyClip(), r.frame(), r.still, 1 + r.n(40)); }},
        {"slip", [](Run& r) { r.p.slipClip(r.anyClip(), r.delta()); }},
        {"slide", [](Run& r) { r.p.slideClip(r.anyClip(), r.delta()); }},
        {"split edit", [](Run& r) { r.p.makeSplitEdit({r.anyClip()}, r.frame(), r.n(2)); }},
        {"replace", [](Run& r) { r.p.replaceEdit(r.anyClip(), r.n(2) ? r.file : r.still, r.n(100)); }},
        {"close gaps", [](Run& r) { r.p.closeGaps(); }},
        {"remove range", [](Run& r) { const int64_t f = r.frame(); r.p.removeRange(f, f + r.n(60)); }},
        {"link", [](Run& r) { r.p.linkClips({r.anyClip(), r.anyClip()}); }},
        {"nest", [](Run& r) { r.p.nestClips({r.anyClip(), r.anyClip()}, QStringLiteral("n")); }},
        {"break apart", [](Run& r) { r.p.breakApart(r.anyClip()); }},
        {"multicam", [](Run& r) { r.p.makeMulticam({r.anyClip(), r.anyClip()}, {r.n(100), r.n(100)}, QStringLiteral("m"), {}); }},
        {"switch angle", [](Run& r) { r.p.switchAngle(r.anyClip(), r.frame(), r.n(3)); }},
        {"duplicate sequence", [](Run& r) { r.p.duplicateSequence(r.p.sequenceId, QStringLiteral("d")); }},
        {"remove track", [](Run& r) { r.p.removeTrack(r.p.tracks.at(r.n(int(r.p.tracks.size()))).id, r.n(2)); }},
        {"open sequence", [](Run& r) {
            // Does nothing until an earlier step, such as nesting or duplicating, has stored a
            // sequence to open.
            if (!r.p.sequences.isEmpty())
                r.p.openSequence(r.p.sequences.at(r.n(int(r.p.sequences.size()))).id);
        }},
    };
    return list;
}

} // namespace

class TestEditsInvariants : public QObject {
    Q_OBJECT
private slots:
    void randomEditsKeepTheTimelineSound();
};

void TestEditsInvariants::randomEditsKeepTheTimelineSound()
{
    // 150 scenes of 25 steps make 3750 edits, each checked on its own, so a failure names the step
    // that caused it.
    for (quint32 seed = 0; seed < 150; ++seed) {
        Run r = scene(seed);
        for (int i = 0; i < 25; ++i) {
            // A full copy from before the edit, for fault() to compare with.
            const Project before = r.p;
            const auto& [name, step] = steps().at(r.n(int(steps().size())));
            step(r);
            // The last argument loosens the rules for locked tracks and is true for the
            // multi-camera step alone.
            QString wrong = fault(before, r.p, before.sequenceId == r.p.sequenceId, name == QLatin1String("multicam"));
            // The model's own check runs only when fault() found nothing, so it cannot overwrite
            // the first message. It reports through the text, so its result is not needed.
            if (wrong.isEmpty())
                r.p.checkConsistency(&wrong);
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(i).arg(name, wrong)));
            // Also after a step that changed nothing: whatever state the edits reach has to
            // survive saving.
            const QByteArray bytes = r.p.writeDocument();
            Project back;
            QString error;
            QVERIFY(readProjectDocument(bytes, back, error));
            CHECK_CONSISTENT(back);
            // Bytes are compared here, so a value that reading alters shows up even if the project
            // read back is consistent.
            QCOMPARE(back.writeDocument(), bytes);
        }
    }
}

QTEST_GUILESS_MAIN(TestEditsInvariants)
#include "tst_editsinvariants.moc"
