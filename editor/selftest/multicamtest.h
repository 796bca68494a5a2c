#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QString>

#include <functional>

namespace editor {

// Frame numbers as decimals joined with ", ".
QString joinFrameNumbers(const QList<int64_t> &frames);

// Timecodes, camera notes, grouping, twelve cameras, shot changes, 8K
// pictures, a table of export formats and two web films, on the files
// "camA.mov", "camB.mov", "cam8k.mov" and "scenes.mov" of the folder, writing
// its outputs there. One line per check (and "note " lines for what this
// computer cannot encode), then the summary; 0 when every check held.
// `adjust`, when given, changes the camera project once its clips are placed.
int multicamTest(const QString &folder, const std::function<void(Project &)> &adjust = {});

} // namespace editor
