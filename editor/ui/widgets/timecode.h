#pragma once

#include <QString>

namespace editor {

// The editor's one frame-count-to-text rule: "hh:mm:ss:ff", two digits at
// least, hours unbounded; negative counts read as 0 and a rate below 1 as 1.
QString formatTimecode(qint64 frames, int fps);

} // namespace editor
