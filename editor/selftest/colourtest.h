#pragma once

#include <QString>

namespace editor {

// Curves, exposure, camera colour, the secondary, white balance, matching,
// the look file, the limiter and false colour on pictures made in memory,
// writing "look.cube" into the folder; one line per check and the summary;
// 0 when every check held.
int colourTest(const QString &folder);

} // namespace editor
