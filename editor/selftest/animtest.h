#pragma once

#include <QString>

namespace editor {

// Bezier eases, easing presets, loops, the straight and curved path, their
// saving and motion blur, writing "square.png" into the folder; one line per
// check and the summary; 0 when every check held.
int animTest(const QString &folder);

} // namespace editor
