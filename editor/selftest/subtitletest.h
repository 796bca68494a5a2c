#pragma once

#include "editor/model/project.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace editor {

// A text made of one character per code point.
QString textFromCodePoints(const QList<char32_t> &codePoints);
// "start-end:text" per cue, joined with " | ".
QString cuesText(const QList<SubtitleCue> &cues);
// How many pixels of every second column and row of rect are lit (the step
// floor((11 R + 16 G + 5 B) / 32) above 100) once the text is drawn in the
// middle of a black 640 x 360 picture with the style at those times.
int litPixels(const SubtitleStyle &style, const QString &text, double sinceStart, double untilEnd, const QRect &rect);

// Subtitle files, frame rates, shifting, the project file and how subtitles
// appear; with JORV_TEST_CLIP also speech to text with a test recognizer, a
// model download and films with captions, written into the folder. One line
// per check and the summary; 0 when every check held. `adjustSample`, when
// given, changes the sample cues before the checks use them.
int subtitleTest(const QString &folder, const std::function<void(QList<SubtitleCue> &)> &adjustSample = {});

} // namespace editor
