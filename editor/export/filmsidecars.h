#pragma once

#include "editor/export/encodesettings.h"
#include "editor/model/project.h"

#include <QImage>
#include <QString>

namespace editor {

// Files an export writes beside the film: subtitle files, and for a web
// film its page, poster, captions and player script.

// A subtitle language fit for a file name: 1-16 letters, digits or
// hyphens, else "und".
QString subtitleFileLanguage(const QString &language);
// SRT and WebVTT text of a track's cues at the project's rate; cue text
// in WebVTT has "<" and "&" escaped.
QByteArray srtText(const SubtitleTrack &track, double fps);
QByteArray vttText(const SubtitleTrack &track, double fps);
// The page that shows the film with the editor's player.
QByteArray webPageText(const QString &filmFileName, const QString &posterFileName, const Project &project,
                       const EncodeSettings &settings);

// Writes base.<language>.srt for each subtitle track that is not burned in
// and has cues. False with why when a file cannot be written.
bool writeSubtitleFiles(const QString &filmPath, const Project &project, QString *why);
// Writes the page, the poster (from the given picture), the captions and
// the player script beside a web film.
bool writeWebFiles(const QString &filmPath, const Project &project, const EncodeSettings &settings,
                   const QImage &poster, QString *why);

} // namespace editor
