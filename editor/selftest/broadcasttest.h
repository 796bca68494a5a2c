#pragma once

#include "editor/model/project.h"

#include <QImage>
#include <QString>

#include <functional>

namespace editor {

// A broadcast graphic of the kind and text drawn alone into a transparent
// 480 x 270 premultiplied picture: a clip of `seconds` at `time` seconds
// (fractional frames), 25 frames a second, scale 0.25.
QImage drawTestGraphic(int kind, const QString &text, double seconds, double time);

// Timecode entry, story lengths, CSV and MOS rundowns, layout and timing,
// the on-air clock, the CSV writer, persistence, programme templates,
// segments, every broadcast graphic, the safe areas and the designer's
// templates and sections. Writes "rundown.csv", "ro.xml", "out.csv",
// "broadcast-templates.json" and "graphics.jorvedit" into the folder; a
// folder holding anything else is refused. One line per check and the
// summary; 0 when every check held. `adjustRundown`, when given, changes the
// rundown read from the CSV file before anything is checked on it.
int broadcastTest(const QString &folder, const std::function<void(Rundown &)> &adjustRundown = {});

} // namespace editor
