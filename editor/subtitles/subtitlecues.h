#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

// One row of the subtitle language table.
struct SubtitleLanguage
{
    QString code; // two letters, as a track stores it
    QString name; // English, translated where shown
    QString iso;  // ISO 639-2 bibliographic, as streams are tagged
};

// Index of the first cue in list order with start <= frame < end; -1 when none.
int subtitleIndexAt(const SubtitleTrack &track, qint64 frame);

// A shown position from kPlacedPosition up is a cue's place (its first row
// that many thousandths down the picture) rather than one of the track's.
constexpr int kPlacedPosition = 1000;

// What a track shows at a frame: every cue due then, those of one place
// joined into one block, earlier cues above later ones; a cue its file
// placed stands at its own place (the rows of a cumulative set stay where
// they came in). Elapsed and remaining time are frames from the block's
// first start and to its last end.
struct ShownSubtitle
{
    QString text;
    int position = -1;
    qint64 elapsed = 0;
    qint64 remaining = 0;
};
QList<ShownSubtitle> subtitlesShownAt(const SubtitleTrack &track, qint64 frame);
// Stable sort by start.
void sortCues(SubtitleTrack &track);
void sortCues(QList<SubtitleCue> &cues);
// Moves every cue by delta frames, raised first so the first cue does not
// start before frame 0.
void shiftCues(QList<SubtitleCue> &cues, qint64 delta);
// Maps the times linearly so the first cue starts at from and the last at
// to; false and nothing changed with fewer than two cues, from >= to, or
// when the first cue does not start before the last.
bool stretchCues(QList<SubtitleCue> &cues, qint64 from, qint64 to);
// Removes every track with that id from the open sequence.
void removeSubtitleTrack(Project &project, int trackId);

const QList<SubtitleLanguage> &subtitleLanguages();
// ISO 639-2 code of an exact two-letter code; "und" for anything else.
QString subtitleLanguageCode(const QString &language);
// "At once", "Fade", "Soft wipe", "Word by word", translated now; index = appear.
QStringList subtitleAppearanceName();

// Nearest integer, halves away from zero.
qint64 roundHalfAway(double value);

} // namespace editor
