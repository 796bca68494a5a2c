/*
 * Holds the operations on cue lists: finding what is due at a frame, sorting, moving and
 * stretching times, and the tables of languages and appearances. Moving and stretching take the
 * first and last cue in list order as the ends of the track, so the list must be sorted by start
 * before they are called. subtitlesShownAt does not need that and sorts what it finds itself; its
 * result is what the drawing code puts on the picture.
 */
#include "editor/subtitles/subtitlecues.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor {

// llround ignores the current rounding mode, so 2.5 gives 3 and -2.5 gives -3 everywhere.
qint64 roundHalfAway(double value)
{
    return qint64(std::llround(value));
}

int subtitleIndexAt(const SubtitleTrack &track, qint64 frame)
{
    for (int i = 0; i < track.cues.size(); ++i) {
        const SubtitleCue &c = track.cues.at(i);
        // The end is exclusive: where one cue ends on the frame the next one starts, only the next
        // is found.
        if (c.start <= frame && frame < c.end)
            return i;
    }
    return -1;
}

QList<ShownSubtitle> subtitlesShownAt(const SubtitleTrack &track, qint64 frame)
{
    // Points into track.cues, which stays unchanged during the call.
    QList<const SubtitleCue *> due;
    for (const SubtitleCue &c : track.cues)
        if (c.start <= frame && frame < c.end)
            due.append(&c);
    std::stable_sort(due.begin(), due.end(), [](const SubtitleCue *a, const SubtitleCue *b) { return a->start < b->start; });
    QList<ShownSubtitle> shown;
    for (const SubtitleCue *c : std::as_const(due)) {
        // Places are lifted to 1000 and above, so they cannot meet a track position such as -1, 1
        // or 2, and cues join only when this number is equal.
        const int position = c->place >= 0 ? kPlacedPosition + c->place : c->position;
        auto it = std::find_if(shown.begin(), shown.end(),
                               [position](const ShownSubtitle &s) { return s.position == position; });
        if (it == shown.end()) {
            shown.append({c->text, position, frame - c->start, c->end - frame});
            continue;
        }
        // The block keeps the elapsed time of its earliest cue and the longest remaining time.
        // Cues at frames 0 to 50 and 20 to 80, seen at frame 30, give one block with 30 elapsed
        // and 50 remaining.
        it->text += QLatin1Char('\n') + c->text;
        it->remaining = std::max(it->remaining, c->end - frame);
    }
    return shown;
}

void sortCues(SubtitleTrack &track)
{
    track.sortCues();
}

void sortCues(QList<SubtitleCue> &cues)
{
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue &a, const SubtitleCue &b) { return a.start < b.start; });
}

void shiftCues(QList<SubtitleCue> &cues, qint64 delta)
{
    if (cues.isEmpty())
        return;
    // Only the first cue is checked, so it must be the earliest. With a first start of 10, a delta
    // of -25 becomes -10 and the spacing between cues is kept.
    delta = std::max<qint64>(delta, -cues.constFirst().start);
    for (SubtitleCue &c : cues) {
        c.start += delta;
        c.end += delta;
    }
}

bool stretchCues(QList<SubtitleCue> &cues, qint64 from, qint64 to)
{
    if (cues.size() < 2 || from >= to)
        return false;
    // Both anchors are copied before the loop overwrites the cues they come from.
    const qint64 a = cues.constFirst().start;
    const qint64 b = cues.constLast().start;
    if (a >= b)
        return false;
    // Not zero or negative after the checks above. First and last starts of 100 and 300 mapped to
    // 0 and 400 give a factor of 2, so a cue from 150 to 160 becomes 100 to 120.
    const double f = double(to - from) / double(b - a);
    for (SubtitleCue &c : cues) {
        const qint64 s = roundHalfAway(double(c.start - a) * f + double(from));
        const qint64 e = roundHalfAway(double(c.end - a) * f + double(from));
        // Shrinking can round both ends to one frame, so the end is held at least one frame after
        // the mapped start.
        c.end = std::max<qint64>(e, s + 1);
        c.start = std::max<qint64>(s, 0);
    }
    return true;
}

void removeSubtitleTrack(Project &project, int trackId)
{
    project.subtitles.removeIf([trackId](const SubtitleTrack &t) { return t.id == trackId; });
}

const QList<SubtitleLanguage> &subtitleLanguages()
{
    // A function-local static is built once, thread-safely, on first use.
    static const QList<SubtitleLanguage> table = {
        {QStringLiteral("hy"), QStringLiteral("Armenian"), QStringLiteral("arm")},
        {QStringLiteral("ru"), QStringLiteral("Russian"), QStringLiteral("rus")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("eng")},
        {QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral("fre")},
        {QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("ger")},
        {QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("spa")},
        {QStringLiteral("it"), QStringLiteral("Italian"), QStringLiteral("ita")},
        {QStringLiteral("pt"), QStringLiteral("Portuguese"), QStringLiteral("por")},
        {QStringLiteral("ka"), QStringLiteral("Georgian"), QStringLiteral("geo")},
        {QStringLiteral("uk"), QStringLiteral("Ukrainian"), QStringLiteral("ukr")},
        {QStringLiteral("fa"), QStringLiteral("Persian"), QStringLiteral("per")},
        {QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral("ara")},
        {QStringLiteral("tr"), QStringLiteral("Turkish"), QStringLiteral("tur")},
        {QStringLiteral("el"), QStringLiteral("Greek"), QStringLiteral("gre")},
        {QStringLiteral("zh"), QStringLiteral("Chinese"), QStringLiteral("chi")},
        {QStringLiteral("ja"), QStringLiteral("Japanese"), QStringLiteral("jpn")},
        {QStringLiteral("ko"), QStringLiteral("Korean"), QStringLiteral("kor")},
        {QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("hin")},
        {QStringLiteral("pl"), QStringLiteral("Polish"), QStringLiteral("pol")},
        {QStringLiteral("nl"), QStringLiteral("Dutch"), QStringLiteral("dut")},
    };
    return table;
}

// The match is case-sensitive, so only the table's lower-case codes are found.
QString subtitleLanguageCode(const QString &language)
{
    for (const SubtitleLanguage &l : subtitleLanguages()) {
        if (l.code == language)
            return l.iso;
    }
    return QStringLiteral("und");
}

// The order is fixed by drawSubtitle, which tests the style's appear value for 1 (fade), 2 (wipe)
// and 3 (word by word); a name inserted in between would label the wrong effect.
QStringList subtitleAppearanceName()
{
    return {QCoreApplication::translate("editor::Subtitles", "At once"),
            QCoreApplication::translate("editor::Subtitles", "Fade"),
            QCoreApplication::translate("editor::Subtitles", "Soft wipe"),
            QCoreApplication::translate("editor::Subtitles", "Word by word")};
}

} // namespace editor
