#pragma once

#include "editor/audio/loudnessmeter.h"

#include <functional>

namespace editor {

class Project;

// Mixes the open sequence half a second at a time and measures it. The
// progress callback gets the fraction done and returns false to cancel; it
// may be empty. A cancelled run reports `measured` false, like a silent film.
LoudnessReport measureLoudness(const Project &project, const std::function<bool(double)> &progress);

} // namespace editor
