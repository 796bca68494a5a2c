/*
 * Checks the editing operations on a small timeline of media entries filled in by hand. makeBase
 * lays out three shots with linked sound, and the checks work on copies of that project, so one
 * operation cannot disturb the next. A few copies are kept on purpose and read again by a later
 * check: the replaced shot, the compound clip, the J-cut and the split clip, which makes the order
 * of those blocks matter. Results are judged by the clips' start, length, source in point, track
 * and link, and the failures are counted for the summary and the return value.
 */
#include "editor/selftest/edittest.h"

#include "editor/app/batchmodes.h"
#include "editor/model/document.h"
#include "editor/model/project.h"

#include <QCoreApplication>

namespace editor {
namespace {

int32_t addMadeUpMedia(Project &project, const QString &name, int seconds, bool picture, bool sound)
{
    Media m;
    m.path = QStringLiteral("C:/nowhere/") + name;
    m.hasVideo = picture;
    m.hasAudio = sound;
    m.still = false;
    // Widened before multiplying, since 32 bits would overflow from 2148 seconds on. At 25 frames
    // a second, 20 seconds are 500 frames and 2 seconds are 50.
    m.durationUs = int64_t(seconds) * 1000000;
    m.fps = 25;
    m.size = QSize(1920, 1080);
    return project.addMedia(m);
}

// The frame counts in the source file, not on the timeline. An unknown clip id is ignored, and the
// key is appended without sorting.
void addOpacityKey(Project &project, int32_t clipId, int64_t frame, double value)
{
    Clip *c = project.clip(clipId);
    if (!c)
        return;
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = 0;
    k.x1 = 0.42;
    k.y1 = 0;
    k.x2 = 0.58;
    k.y2 = 1;
    c->fx->params[Opacity].keys.append(k);
}

// The other clip with the same link: the picture's sound or the sound's picture.
const Clip *partnerOf(const Project &project, int32_t clipId)
{
    const Clip *c = project.clip(clipId);
    // Link 0 means not linked; without this test any two unlinked clips would pass as partners.
    // The returned pointer refers into project.clips, so use it before that list changes.
    if (!c || c->link == 0)
        return nullptr;
    for (const Clip &other : project.clips) {
        if (other.id != clipId && other.link == c->link)
            return &other;
    }
    return nullptr;
}

bool usesMedia(const Project &project, int32_t clipId, int32_t mediaId)
{
    const Clip *c = project.clip(clipId);
    return c && c->media == mediaId;
}

// Holds ids rather than pointers, so the same values find the matching tracks, media and clips in
// every copy of the project.
struct Base
{
    Project project;
    int32_t v1 = 0, v2 = 0, a1 = 0;
    int32_t a = 0, b = 0, mute = 0, shortMedia = 0;
    int32_t c1 = 0, c2 = 0, c3 = 0;
};

// The three shots lie end to end on frames 0 to 300, each with linked sound, which makes six
// clips. c2 uses source frames 200 to 300 of a 500-frame file, so there is spare material on both
// sides for slipping, sliding and split edits.
Base makeBase()
{
    Base base;
    Project &p = base.project;
    // Kind 0 is picture and 1 is sound. Tracks are added only until there are two of each,
    // whatever a new project starts with.
    while (p.trackIds(0).size() < 2)
        p.addTrack(0);
    while (p.trackIds(1).size() < 2)
        p.addTrack(1);
    base.v1 = p.trackIds(0).value(0);
    base.v2 = p.trackIds(0).value(1);
    base.a1 = p.trackIds(1).value(0);
    base.a = addMadeUpMedia(p, QStringLiteral("a.mp4"), 20, true, true);
    base.b = addMadeUpMedia(p, QStringLiteral("b.mp4"), 20, true, true);
    base.mute = addMadeUpMedia(p, QStringLiteral("mute.mp4"), 20, true, false);
    base.shortMedia = addMadeUpMedia(p, QStringLiteral("short.mp4"), 2, true, true);
    // Media, source in point, length, timeline start, picture track, sound track. The first id
    // returned is the picture clip; value(0) gives 0 if nothing was placed, and the checks then
    // fail instead of reading past the list.
    base.c1 = p.placeMedia(base.a, 0, 100, 0, base.v1, base.a1, false).value(0);
    base.c2 = p.placeMedia(base.a, 200, 100, 100, base.v1, base.a1, false).value(0);
    base.c3 = p.placeMedia(base.b, 50, 100, 200, base.v1, base.a1, false).value(0);
    return base;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("EditTest", text);
}

} // namespace

int editTest(const std::function<void(Project &)> &adjustBase)
{
    Base base = makeBase();
    // Runs before any copy is taken, so a change made here reaches every check.
    if (adjustBase)
        adjustBase(base.project);
    const Project &bp = base.project;
    const int32_t c1 = base.c1, c2 = base.c2, c3 = base.c3;
    int failures = 0;

    // These helpers return false for a clip that no longer exists, so a lost clip fails its check
    // instead of being dereferenced.
    auto clipStarts = [](const Project &p, int32_t id, int64_t start) {
        const Clip *c = p.clip(id);
        return c && c->start == start;
    };
    auto clipLasts = [](const Project &p, int32_t id, int64_t length) {
        const Clip *c = p.clip(id);
        return c && c->length == length;
    };
    auto clipEnds = [](const Clip *c, int64_t end) { return c && c->start + c->length == end; };

    // 1-2: replace edit, and the keyframe kept at its source frame.
    Project replaced = bp;
    // Source frame 260 is 60 frames into c2, whose in point is 200. With the new in point of 300
    // the key has to move to 360 to stay at timeline frame 160.
    addOpacityKey(replaced, c2, 260, 50);
    {
        const bool done = replaced.replaceEdit(c2, base.b, 300);
        bool ok = done && clipStarts(replaced, c2, 100) && clipLasts(replaced, c2, 100);
        // The set includes the clip itself, so 2 means picture and sound.
        const QSet<int32_t> linked = replaced.withLinked({c2});
        ok = ok && linked.size() == 2;
        for (int32_t id : linked) {
            const Clip *c = replaced.clip(id);
            ok = ok && c && c->media == base.b && c->in == 300;
        }
        checkLine(failures, ok, tr("replace edit: the new file in the same place for the same length, with its sound"));
    }
    {
        const Clip *c = replaced.clip(c2);
        const bool ok =
            c && c->fx->params[Opacity].keys.size() == 1 && c->fx->params[Opacity].keys.first().frame == 360;
        checkLine(failures, ok, tr("replace edit: keyframes stay at the same place in the edit"));
    }
    {
        Project p = bp;
        // The file has 50 frames and the place needs 100.
        const bool done = p.replaceEdit(c2, base.shortMedia, 0);
        checkLine(failures, !done && usesMedia(p, c2, base.a),
                  tr("replace edit: a file too short is refused and nothing changes"));
    }
    {
        Project p = bp;
        const bool done = p.replaceEdit(c2, base.mute, 0);
        // The picture is left alone in its link and the total drops from six clips to five.
        checkLine(failures, done && p.withLinked({c2}).size() == 1 && p.clips.size() == bp.clips.size() - 1,
                  tr("replace edit: a file without sound takes the old shot's sound away"));
    }

    // 5-7: a compound clip and breaking it apart.
    Project nested = bp;
    // Only the pictures are named, but their sound goes along: six clips lose four and gain a
    // linked compound pair, leaving four over frames 0 to 200.
    const int32_t compound = nested.nestClips({c1, c2}, QStringLiteral("Compound clip 1"));
    checkLine(failures,
              compound != 0 && clipStarts(nested, compound, 0) && clipLasts(nested, compound, 200)
                  && nested.clips.size() == 4,
              tr("a compound clip groups the clips into one, picture and sound"));
    const QList<int32_t> pieces = nested.breakApart(compound);
    {
        bool ok = pieces.size() == 4 && nested.clips.size() == 6;
        // Matched by place, source and track instead of by id, so the pieces may come back as new
        // clips.
        for (const Clip &was : bp.clips) {
            bool found = false;
            for (const Clip &now : nested.clips) {
                found = found
                        || (now.start == was.start && now.length == was.length && now.in == was.in
                            && now.track == was.track && now.media == was.media);
            }
            ok = ok && found;
        }
        checkLine(failures, ok, tr("breaking it apart puts every clip back where it was"));
    }
    {
        bool ok = pieces.size() == 4;
        // Exactly 2 catches both a lost link, which would give 1, and all four pieces sharing one
        // link, which would give 4.
        for (int32_t id : pieces)
            ok = ok && nested.withLinked({id}).size() == 2;
        checkLine(failures, ok, tr("picture and sound stay linked after breaking apart"));
    }

    // 8: a trimmed compound clip.
    {
        Project p = bp;
        const int32_t id = p.nestClips({c1, c2}, QStringLiteral("Compound clip 2"));
        // Takes 50 frames off the front and 30 off the end, so 0 to 200 becomes 50 to 170.
        p.trimStart(id, 50, true);
        p.trimEnd(id, -30, true);
        const QList<int32_t> back = p.breakApart(id);
        int64_t earliest = INT64_MAX, latest = INT64_MIN;
        bool pictureIn50 = false;
        const QList<int32_t> videoTracks = p.trackIds(0);
        for (int32_t piece : back) {
            const Clip *c = p.clip(piece);
            if (!c)
                continue;
            earliest = std::min(earliest, c->start);
            latest = std::max(latest, c->start + c->length);
            // The first picture's in point must move with its start; otherwise the trimmed clip
            // would show frames from before the trim.
            if (c->start == 50 && videoTracks.contains(c->track) && c->in == 50)
                pictureIn50 = true;
        }
        checkLine(failures, !back.isEmpty() && earliest == 50 && latest == 170 && pictureIn50,
                  tr("a trimmed compound clip gives back only the part it showed"));
    }

    // 9: a piece that would land on a taken place goes to a new track.
    {
        Project p = bp;
        const int32_t x = p.placeMedia(base.b, 0, 100, 0, base.v2, 0, false).value(0);
        const int32_t id = p.nestClips({c1, x}, QStringLiteral("Compound clip 3"));
        // Placed only after nesting has taken x off this track. It now fills 30 to 60, where the
        // piece for x wants 0 to 100.
        const int32_t y = p.placeMedia(base.b, 0, 30, 30, base.v2, 0, false).value(0);
        // Counted after y is in place and before breaking apart, so the one extra track can only
        // come from the piece that had no room. Three pieces return: the picture and sound of c1,
        // and x, which has no sound.
        const qsizetype n = p.trackIds(0).size();
        const QList<int32_t> back = id ? p.breakApart(id) : QList<int32_t>();
        checkLine(failures,
                  id != 0 && back.size() == 3 && clipStarts(p, y, 30) && clipLasts(p, y, 30)
                      && p.trackIds(0).size() == n + 1,
                  tr("a track taken where a piece would go: it gets a new track, nothing is overwritten"));
    }

    // 10: a plain clip.
    {
        Project p = bp;
        QString refusal;
        const QList<int32_t> back = p.breakApart(c3, &refusal);
        // The refusal is compared word for word, so rewording it in breakApart fails this check.
        checkLine(failures, back.isEmpty() && refusal == QLatin1String("not a nested clip"),
                  tr("a plain clip is not broken apart"));
    }

    // 11-12: slip and slide.
    {
        Project p = bp;
        p.slipClip(c2, -1);
        const Clip *c = p.clip(c2);
        checkLine(failures, c && c->in == 199 && c->start == 100,
                  tr("slip by a frame: another frame of the file, same place"));
    }
    {
        Project p = bp;
        // The middle shot moves to 101, the one before grows to 101 frames and the one after
        // shrinks to 99. Its own in point stays at 200, unlike a slip.
        const bool done = p.slideClip(c2, 1);
        const Clip *c = p.clip(c2);
        checkLine(failures,
                  done && c && c->start == 101 && clipLasts(p, c1, 101) && clipLasts(p, c3, 99) && c->in == 200,
                  tr("slide by a frame: the neighbours give and take, the clip's picture stays"));
    }

    // 13-16: split edits.
    Project jCut = bp;
    {
        // Returns the signed move of the sound cut: 90 - 100 = -10. Both sounds must meet at 90
        // while the pictures still meet at 100.
        const int64_t change = jCut.makeSplitEdit(jCut.withLinked({c2}), 90, true);
        const bool ok = change == -10 && clipStarts(jCut, partnerOf(jCut, c2) ? partnerOf(jCut, c2)->id : 0, 90)
                        && clipEnds(partnerOf(jCut, c1), 90) && clipStarts(jCut, c2, 100)
                        && clipEnds(jCut.clip(c1), 100);
        checkLine(failures, ok,
                  tr("J-cut: the second shot's sound starts 10 frames before its picture (%1)").arg(change));
    }
    {
        Project p = bp;
        // The opposite direction: the first shot's sound runs on to 110, so the change is +10 and
        // the next sound starts there.
        const int64_t change = p.makeSplitEdit(p.withLinked({c1}), 110, false);
        const Clip *second = partnerOf(p, c2);
        const bool ok = change == 10 && clipEnds(partnerOf(p, c1), 110) && second && second->start == 110
                        && clipStarts(p, c2, 100);
        checkLine(failures, ok,
                  tr("L-cut: the first shot's sound runs 10 frames under the next picture (%1)").arg(change));
    }
    {
        const Clip *c = jCut.clip(c2);
        const Clip *partner = partnerOf(jCut, c2);
        checkLine(failures, c && partner && c->link != 0 && c->link == partner->link,
                  tr("picture and sound stay linked after a J-cut"));
    }
    {
        Project p = bp;
        // The first shot ends at 100, after frame 50, so there is no cut to extend and the change
        // is 0.
        checkLine(failures, p.makeSplitEdit(p.withLinked({c1}), 50, false) == 0,
                  tr("no L-cut without a cut before the playhead"));
    }

    // 17-18: cuts at shot changes, and a cut told from an effect.
    Project split = bp;
    {
        // The positions count from the clip's start. Two cuts make three parts, the result counts
        // the cuts, and the first part keeps the id with 25 frames.
        const int pieces17 = split.splitClipAt(c3, {25, 50});
        checkLine(failures, pieces17 == 2 && clipLasts(split, c3, 25), tr("a clip is cut at two shot changes"));
    }
    {
        Project effects = bp;
        addOpacityKey(effects, c1, 0, 0);
        // Only the cut is compared: a keyframe is no change of the cut, a split is.
        checkLine(failures, bp.sameCut(effects) && !bp.sameCut(split), tr("the cut is told apart from its effects"));
    }

    // 19: track groups in the project file.
    {
        Project p = bp;
        if (p.tracks.size() >= 2) {
            p.tracks[0].group = 3;
            p.tracks[1].group = 3;
        }
        Project back;
        QString error;
        const bool read = readProjectDocument(p.writeDocument(), back, error);
        // The size is tested before indexing. The last track was given no group and must still
        // have 0, which shows that the value is stored per track.
        const bool ok = read && back.tracks.size() >= 2 && back.tracks[0].group == 3 && back.tracks[1].group == 3
                        && back.tracks.last().group == 0;
        checkLine(failures, ok, tr("track groups are saved ") + error);
    }

    printLine(failures ? tr("edit: %1 failed").arg(failures) : tr("edit: all ok"));
    return failures ? 1 : 0;
}

} // namespace editor
