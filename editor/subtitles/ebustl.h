#pragma once

#include "editor/model/project.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace editor {

// The whole file for one track: the 1024-byte header and one 128-byte block
// per cue with text. Letters the chosen code table cannot carry become "?"
// and are counted in *replaced (those of the title are not).
QByteArray writeEbuStl(const QList<SubtitleCue> &cues, double rate, const QString &title, const QString &language,
                       bool teletext, int *replaced);
// On success the list is replaced by the cues read, sorted by start, and *why
// is set only when the times were read from the programme's start time code.
bool readEbuStl(const QByteArray &bytes, double rate, QList<SubtitleCue> *cues, QString *why);

// The two-letter language a file's header names ("ru" of code 56); empty
// when it names none this program writes.
QString ebuStlLanguage(const QByteArray &header);

// One row in the Latin (with non-spacing diacritics) or Latin/Cyrillic table.
QByteArray encodeStlText(const QString &text, bool cyrillic, int *replaced);
QString decodeStlText(const QByteArray &bytes, bool cyrillic);

} // namespace editor
