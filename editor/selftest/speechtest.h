#pragma once

#include <QString>

namespace editor {

// Speech to text on one media file with the installed recognizer: prints the
// recognizer, the cues as timecodes at 25 frames a second and a summary; only
// "FAIL " lines when it cannot go on. 0 when at least one cue came out.
int speechTest(const QString &dataFolder, const QString &file);

} // namespace editor
