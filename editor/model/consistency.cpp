// Whether a project holds together, for tests and the document fuzzer.
#include "editor/model/project.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace editor {

namespace {

// Stops at the first fault and keeps its text in fault. run fills mediaIds and sequenceIds before
// it calls body, which looks each clip's media up in mediaIds. A Checker serves one run: the sets
// are not cleared, so a second run would take ids from the first for duplicates.
struct Checker {
    const Project& project;
    QSet<int32_t> mediaIds;
    QSet<int32_t> sequenceIds;
    QString fault;

    bool fail(const QString& what)
    {
        fault = what;
        return false;
    }

    // An id the counter has given out. The counter stops at the top of its
    // range, where it gives out its own value again.
    bool issued(int32_t id) const
    {
        // With nextId 8, ids 1 to 7 pass and 8 does not. With nextId at INT32_MAX, INT32_MAX
        // itself passes too, since the counter may already have given it out.
        return id > 0 && (id < project.nextId || (id == project.nextId && id == INT32_MAX));
    }

    // seen holds the ids of one kind, and body starts its sets afresh per sequence, so a clip and
    // a track, or clips of two sequences, may share a number. where brings its own leading space,
    // or is empty for media and sequences.
    bool idOk(const char* kind, int32_t id, QSet<int32_t>& seen, const QString& where)
    {
        if (!issued(id))
            return fail(QStringLiteral("%1 %2%3: id not given out by the counter (%4)")
                            .arg(QLatin1String(kind))
                            .arg(id)
                            .arg(where)
                            .arg(project.nextId));
        if (seen.contains(id))
            return fail(QStringLiteral("%1 %2%3: id used twice").arg(QLatin1String(kind)).arg(id).arg(where));
        seen.insert(id);
        return true;
    }

    bool body(const SequenceBody& b, int32_t sequenceId)
    {
        const QString where = QStringLiteral(" in sequence %1").arg(sequenceId);
        QSet<int32_t> busIds;
        for (const Bus& bus : b.buses) {
            if (!idOk("bus", bus.id, busIds, where))
                return false;
        }
        QSet<int32_t> trackIds;
        for (const Track& t : b.tracks) {
            if (!idOk("track", t.id, trackIds, where))
                return false;
            // Needs the full set of bus ids, so the buses are gone through before the tracks. A
            // bus of 0 passes without a lookup.
            if (t.bus != 0 && !busIds.contains(t.bus))
                return fail(QStringLiteral("track %1%2: sent to no bus %3").arg(t.id).arg(where).arg(t.bus));
        }
        QSet<int32_t> subtitleIds;
        for (const SubtitleTrack& t : b.subtitles) {
            if (!idOk("subtitle track", t.id, subtitleIds, where))
                return false;
            for (const SubtitleCue& c : t.cues) {
                if (c.end <= c.start)
                    return fail(QStringLiteral("subtitle track %1%2: a cue without length").arg(t.id).arg(where));
            }
        }
        QSet<int32_t> clipIds;
        for (const Clip &c : std::as_const(b.clips)) {
            if (!idOk("clip", c.id, clipIds, where))
                return false;
            if (c.length < 1)
                return fail(QStringLiteral("clip %1%2: length %3").arg(c.id).arg(where).arg(c.length));
            if (!trackIds.contains(c.track))
                return fail(QStringLiteral("clip %1%2: on no track %3").arg(c.id).arg(where).arg(c.track));
            if (!mediaIds.contains(c.media))
                return fail(QStringLiteral("clip %1%2: shows no media %3").arg(c.id).arg(where).arg(c.media));
            // A link only has to be a number the counter gave out; unlike parent, it need not be
            // the id of a clip in this body.
            if (c.link != 0 && !issued(c.link))
                return fail(QStringLiteral("clip %1%2: link %3 not given out by the counter").arg(c.id).arg(where).arg(c.link));
        }
        // A second pass, because a clip may come before its parent in the list and clipIds is
        // complete only now.
        for (const Clip &c : std::as_const(b.clips)) {
            if (c.parent != 0 && !clipIds.contains(c.parent))
                return fail(QStringLiteral("clip %1%2: attached to no clip %3").arg(c.id).arg(where).arg(c.parent));
        }
        // Sorted by track and start, neighbours on a track are the only
        // clips that can share a frame.
        QList<const Clip*> order;
        order.reserve(b.clips.size());
        for (const Clip &c : std::as_const(b.clips))
            order.append(&c);
        std::sort(order.begin(), order.end(), [](const Clip* x, const Clip* y) {
            return x->track != y->track ? x->track < y->track : x->start < y->start;
        });
        for (qsizetype i = 1; i < order.size(); ++i) {
            const Clip& a = *order.at(i - 1);
            const Clip& c = *order.at(i);
            // A clip at 10 with length 5 covers 10 to 14, so the next may start at 15 but not at
            // 14. Comparing neighbours is enough because lengths below 1 were refused above: ends
            // then rise along the track, and two clips with the same start fail here as well.
            if (a.track == c.track && c.start < a.start + a.length)
                return fail(QStringLiteral("clips %1 and %2%3: share frames").arg(a.id).arg(c.id).arg(where));
        }
        return true;
    }

    bool run()
    {
        for (const Media& m : project.media) {
            if (!idOk("media", m.id, mediaIds, QString()))
                return false;
        }
        if (!idOk("sequence", project.sequenceId, sequenceIds, QString()))
            return false;
        for (const Sequence& s : project.sequences) {
            if (!idOk("sequence", s.id, sequenceIds, QString()))
                return false;
        }
        for (const Media& m : project.media) {
            // Checked only once the open and the stored sequences are all in sequenceIds, since
            // media may show either.
            if (m.generator == QLatin1String("sequence") && !sequenceIds.contains(m.sequence))
                return fail(QStringLiteral("media %1: shows no sequence %2").arg(m.id).arg(m.sequence));
        }
        if (!body(project.openBody(), project.sequenceId))
            return false;
        for (const Sequence& s : project.sequences) {
            if (!body(s, s.id))
                return false;
        }
        return true;
    }
};

} // namespace

// Writes to why only on failure, so its earlier content survives a pass; why may be null.
bool Project::checkConsistency(QString* why) const
{
    Checker checker {*this, {}, {}, {}};
    if (checker.run())
        return true;
    if (why)
        *why = checker.fault;
    return false;
}

} // namespace editor
