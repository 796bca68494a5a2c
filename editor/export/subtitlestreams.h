#pragma once

#include "common/avholders.h"
#include "editor/model/project.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace editor {

// The subtitle tracks that go out as text (not burned in, with cues).
QList<const SubtitleTrack *> closedSubtitleTracks(const Project &project);

// Where a cue shows on the picture.
enum class CuePlace { Bottom, Top, Middle };
// The cue's own place, else its track's.
CuePlace cuePlace(const SubtitleTrack &track, const SubtitleCue &cue);
// The place most of a track's cues have (the track's own on a tie): the
// one place a format that holds it per track only keeps.
CuePlace trackPlace(const SubtitleTrack &track);
// The cue settings WebVTT places a cue with ("line:10%"); empty at the
// bottom, its default.
QByteArray webVttCueSettings(CuePlace place);
// The override that places a SubRip cue ("{\an8}"); empty at the bottom.
QByteArray subRipPlaceTag(CuePlace place);
// The three-letter language code a stream of a film made by that muxer is
// tagged with, in its container's own form ("hy": "hye" in MP4, "arm" in
// Matroska); "und" when the text names no language.
QString subtitleStreamLanguage(const QString &language, const QString &muxer);
// One line of ASS dialogue as the text encoders take it: the cue's line
// breaks become "\N"; escapeMarkup writes "<" and "&" as entities; tags
// lead the text unescaped.
QByteArray assDialogue(const QString &text, bool escapeMarkup, const QByteArray &tags = {});

// The closed subtitle tracks of a project as text streams of one film:
// streams are added before the header is written, every cue after it.
class SubtitleStreams
{
public:
    // Adds one stream per closed track when the container carries text
    // subtitles (codec empty: it does not, and nothing is added).
    bool open(const Project &project, const QString &codec, AVFormatContext *muxer, QString *why);
    // Hands every cue to the muxer, which interleaves them with the picture.
    bool write(AVFormatContext *muxer, QString *why);
    bool empty() const { return m_streams.empty(); }

private:
    struct Stream
    {
        av::Codec codec;
        AVStream *stream = nullptr;
        const SubtitleTrack *track = nullptr;
    };
    std::vector<Stream> m_streams;
    double m_fps = 25;
    // How each format holds a cue's place: WebVTT in the packet's cue
    // settings, SubRip in a leading override, mov_text once per track in
    // its sample description.
    enum class Placing { CueSettings, OverrideTag, TrackOnly };
    Placing m_placing = Placing::TrackOnly;
    bool m_escapeMarkup = false;
};

} // namespace editor
