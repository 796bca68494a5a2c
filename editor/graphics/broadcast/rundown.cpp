/*
 * Reads and formats rundown lengths, works out story times and lays stories out as sequences,
 * counting in frames throughout. Timing runs from a sequence's markers to segments, from the
 * segment named like a story to its edited length, and from those lengths to start and back times.
 * Laying out goes the other way and writes markers named after the slugs, so a later timing finds
 * them again. The project keeps the open sequence's tracks, clips, markers and marks in its own
 * fields, so the building functions open a sequence before they fill it.
 */
#include "editor/graphics/broadcast/rundown.h"

#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/model/parsetimecode.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

constexpr int kPlaceholderKind = 14;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Rundown", text);
}

// Frames of seconds, or -1 when they do not fit the model's frame range.
qint64 framesOf(double seconds, int fps)
{
    const double frames = double(fps) * seconds;
    // Tested before rounding, because llround has no defined result for a value outside its range.
    // NaN and infinity are caught by isfinite.
    if (!std::isfinite(frames) || frames < 0 || frames > double(UnboundedFrames))
        return -1;
    return qint64(std::llround(frames));
}

// Sums that stop at the top of the range instead of wrapping.
qint64 addSaturated(qint64 a, qint64 b)
{
    qint64 out = 0;
    // A sum can only overflow when both terms have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

qint64 subSaturated(qint64 a, qint64 b)
{
    qint64 out = 0;
    // Here a negative b pushes the result upwards, so the ends are the other way round from
    // addSaturated.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// Makes names comparable whatever their case and spacing: "  Story   ONE" and "story one" give the
// same key.
QString matchKey(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// A placeholder's words: slug, kind and the first line of the notes.
QString placeholderText(const RundownItem &story)
{
    return story.slug + QLatin1Char('\n') + story.kind + QLatin1Char('\n')
        + story.notes.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

QString rundownDuration(qint64 frames, int fps, bool sign)
{
    // Whole seconds first, so that the most negative frame count cannot overflow.
    const qint64 whole = frames < 0 ? -(frames / std::max(fps, 1)) : frames / std::max(fps, 1);
    const QLatin1Char zero('0');
    const QString body = whole < 3600
        ? QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, zero)
        : QStringLiteral("%1:%2:%3").arg(whole / 3600).arg(whole / 60 % 60, 2, 10, zero).arg(whole % 60, 2, 10, zero);
    // The sign follows the frames, not the rounded seconds: at 25 fps, -10 frames read "-0:00".
    // Part seconds are dropped, so 49 frames read "0:01", and 90000 frames read "1:00:00".
    if (frames < 0)
        return QLatin1Char('-') + body;
    return sign ? QLatin1Char('+') + body : body;
}

qint64 parseRundownLength(const QString &input, int fps)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || fps <= 0)
        return -1;
    // Tried first, since a quote mark would fail as a number below. At 25 fps 3'05" is 185
    // seconds, or 4625 frames. The seconds need one or two digits but may pass 59, so 1'75 is 135
    // seconds.
    static const QRegularExpression minutesQuote(QStringLiteral("^(\\d+)\\s*'\\s*(\\d{1,2})\\s*\"?$"));
    const QRegularExpressionMatch m = minutesQuote.match(text);
    if (m.hasMatch())
        return framesOf(m.captured(1).toDouble() * 60 + m.captured(2).toDouble(), fps);
    QString colons = text;
    colons.replace(QLatin1Char(';'), QLatin1Char(':'));
    const QStringList parts = colons.split(QLatin1Char(':'));
    // A bare number is seconds, not frames: "90" at 25 fps gives 2250.
    if (parts.size() == 1) {
        double v = 0;
        if (!readNumber(parts.first(), &v) || v < 0)
            return -1;
        return framesOf(v, fps);
    }
    if (parts.size() <= 3) {
        double value = 0;
        // Each part shifts the earlier ones up by 60: "1:02:03" goes 1, 62, 3723 seconds. A
        // fraction is allowed, so "1:30.5" is 90.5 seconds, while an empty part as in "1::2" fails
        // the whole text.
        for (const QString &part : parts) {
            double v = 0;
            if (!readNumber(part, &v) || v < 0)
                return -1;
            value = value * 60 + v;
        }
        return framesOf(value, fps);
    }
    if (parts.size() == 4)
        return parseTimecode(colons, fps, 0);
    return -1;
}

QString rundownClock(const Rundown &rundown, qint64 offset, int fps)
{
    const QTime onAir = QTime::fromString(rundown.onAir.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!onAir.isValid())
        return {};
    // Floor, not integer division, so that one frame before air at 25 fps falls in the second
    // before and not in the on-air second itself.
    const qint64 seconds = qint64(std::floor(double(offset) / std::max(fps, 1)));
    // Whole days fall away, so the clock wraps past midnight without overflowing.
    return onAir.addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
}

SequenceMarks sequenceMarks(const Project &project, int sequenceId)
{
    SequenceMarks marks;
    // An Out mark counts only above 0 and within the sequence. With an end of 500, an Out of 400
    // gives 400, while 600, 0 and the unset -1 give 500.
    auto endOf = [](qint64 out, qint64 end) { return out > 0 && out <= end ? out : end; };
    // The open sequence is read from the project's own fields, the others from their entry in the
    // list.
    if (sequenceId == project.sequenceId) {
        marks.found = true;
        marks.markers = project.markers;
        marks.end = endOf(project.markOut, project.endFrame());
        return marks;
    }
    for (const Sequence &s : project.sequences) {
        if (s.id != sequenceId)
            continue;
        marks.found = true;
        marks.markers = s.markers;
        marks.end = endOf(s.markOut, project.sequenceLength(sequenceId));
        return marks;
    }
    return marks;
}

QList<Segment> sequenceSegments(const Project &project, int sequenceId)
{
    const SequenceMarks marks = sequenceMarks(project, sequenceId);
    QList<Marker> markers = marks.markers;
    // Stable, so markers on one frame keep their order; all but the last of them get an empty
    // segment.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const Marker &a, const Marker &b) { return a.frame < b.frame; });
    QList<Segment> segments;
    for (int j = 0; j < markers.size(); ++j) {
        Segment s;
        const QString name = markers.at(j).name.trimmed();
        s.name = name.isEmpty() ? tr(QT_TRANSLATE_NOOP("editor::Rundown", "Segment %1")).arg(j + 1) : name;
        s.start = markers.at(j).frame;
        // The larger of the two keeps a last marker beyond the Out mark at length 0 instead of a
        // negative one.
        s.end = j + 1 < markers.size() ? markers.at(j + 1).frame : std::max(s.start, marks.end);
        segments.append(s);
    }
    return segments;
}

qint64 editedLength(const Project &project, const RundownItem &story)
{
    const int id = story.sequence != 0 ? story.sequence : project.sequenceId;
    const SequenceMarks marks = sequenceMarks(project, id);
    if (!marks.found)
        return -1;
    const QString key = matchKey(story.slug);
    for (const Segment &s : sequenceSegments(project, id))
        if (matchKey(s.name) == key)
            return s.end - s.start;
    // A story with its own sequence but no matching marker takes that sequence's whole length. One
    // that only fell back on the open sequence has no edited length.
    return story.sequence != 0 ? marks.end : -1;
}

RundownTimings rundownTimings(const Project &project)
{
    RundownTimings out;
    qint64 start = 0;
    for (const RundownItem &story : project.rundown.items) {
        StoryTiming t;
        t.planned = story.planned;
        t.edited = editedLength(project, story);
        t.used = t.edited >= 0 ? t.edited : t.planned;
        t.start = start;
        start = addSaturated(start, t.used);
        out.plannedTotal = addSaturated(out.plannedTotal, t.planned);
        out.usedTotal = addSaturated(out.usedTotal, t.used);
        out.stories.append(t);
    }
    // Needs the finished planned total, so it stands after the first loop. A target below 1 means
    // none was set.
    out.target = project.rundown.target >= 1 ? project.rundown.target : out.plannedTotal;
    qint64 after = 0;
    // Runs from the last story back, adding up what is still to come. With a target of 100 and
    // used lengths 30 and 40, the back times are 30 and 60, the latest starts that still end on
    // target.
    for (int i = int(out.stories.size()) - 1; i >= 0; --i) {
        after = addSaturated(after, out.stories[i].used);
        out.stories[i].backTime = subSaturated(out.target, after);
    }
    return out;
}

int broadcastMedia(Project &project)
{
    for (const Media &m : project.media)
        if (m.generator == QLatin1String("broadcast"))
            return m.id;
    Media m;
    m.hasVideo = true;
    m.hasAudio = false;
    m.still = true;
    m.generator = QStringLiteral("broadcast");
    return project.addMedia(m);
}

int addBroadcastClip(Project &project, int kind, qint64 frame, qint64 length, int videoTrackId, const QString &text)
{
    const int media = broadcastMedia(project);
    // A length of 0 or less is placed as one frame.
    const QList<int32_t> ids = project.placeMedia(media, 0, std::max<qint64>(length, 1), frame, videoTrackId, 0, false);
    if (ids.isEmpty())
        return 0;
    Clip *clip = project.clip(ids.first());
    if (!clip)
        return 0;
    clip->fx->overlay = kind;
    clip->fx->text = text.isEmpty() ? broadcastSampleText(kind, int(length / std::max(project.fps, 1))) : text;
    return clip->id;
}

int layOutRundown(Project &project, bool perStory)
{
    const int64_t fps = std::max(project.fps, 1);
    if (!perStory) {
        const QString name = project.rundown.title.isEmpty() ? tr(QT_TRANSLATE_NOOP("editor::Rundown", "Rundown"))
                                                             : project.rundown.title;
        const int id = project.addSequence(name, false);
        project.openSequence(id);
        const int track = project.trackIds(0).value(0);
        qint64 pos = 0;
        for (RundownItem &story : project.rundown.items) {
            project.addMarker(pos, story.slug);
            // At least one second, so a story without a planned length still gets a clip and its
            // own marker frame.
            const int64_t len = std::max<int64_t>(story.planned, fps);
            addBroadcastClip(project, kPlaceholderKind, pos, len, track, placeholderText(story));
            story.sequence = id;
            pos = addSaturated(pos, len);
        }
        project.markIn = 0;
        project.markOut = pos;
        return id;
    }
    const int remembered = project.sequenceId;
    int first = 0;
    for (int i = 0; i < project.rundown.items.size(); ++i) {
        const RundownItem story = project.rundown.items.at(i);
        // Makes a second run harmless: stories already laid out are passed over. An id whose
        // sequence is no longer there counts as none.
        if (story.sequence != 0 && sequenceMarks(project, story.sequence).found)
            continue;
        const int id =
            project.addSequence(QStringLiteral("%1 %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(story.slug), false);
        project.openSequence(id);
        const int64_t len = std::max<int64_t>(story.planned, fps);
        addBroadcastClip(project, kPlaceholderKind, 0, len, project.trackIds(0).value(0), placeholderText(story));
        project.markIn = 0;
        project.markOut = len;
        project.rundown.items[i].sequence = id;
        project.openSequence(remembered);
        if (first == 0)
            first = id;
    }
    // Nothing was made, so the sequence that was open stays open and its id is returned.
    if (first == 0)
        return remembered;
    project.openSequence(first);
    return first;
}

int segmentToSequence(Project &project, qint64 from, qint64 to, const QString &name)
{
    if (from >= to)
        return 0;
    // Works on a duplicate and cuts away what lies outside the range, so the source sequence keeps
    // its content.
    const int id = project.duplicateSequence(project.sequenceId, name);
    if (id == 0 || !project.openSequence(id))
        return 0;
    const QList<Track> tracks = project.tracks;
    for (const Track &track : tracks) {
        // Clearing comes before the shift below, since from and to are frames of the old timeline.
        // The end is always past to, even when to lies beyond the last clip.
        project.clearTrackRange(track.id, to, std::max<int64_t>(to, project.endFrame()) + 1);
        if (from > 0)
            project.clearTrackRange(track.id, 0, from);
    }
    QList<Marker> kept;
    for (Marker m : project.markers) {
        // The end is exclusive: for 250..500 a marker at 300 moves to 50 and one at 500 is
        // dropped.
        if (m.frame >= from && m.frame < to) {
            m.frame -= from;
            kept.append(m);
        }
    }
    project.markers = kept;
    for (Clip &clip : project.clips)
        clip.start -= from;
    // The copied marks were frames of the old timeline, so both are unset.
    project.markIn = -1;
    project.markOut = -1;
    return id;
}

} // namespace editor
