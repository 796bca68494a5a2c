#pragma once

#include "editor/audio/loudnessmeter.h"

#include <functional>
#include <memory>

namespace editor {

class EditorContext;
class Project;

// Mixes the open sequence half a second at a time and measures it. The
// progress callback gets the fraction done and returns false to cancel; it
// may be empty. A cancelled run reports `measured` false, like a silent film.
// The context gives what playback has too, such as the user's plug-in folders.
LoudnessReport measureLoudness(const Project &project, const std::function<bool(double)> &progress,
                               std::shared_ptr<const EditorContext> context = {});

} // namespace editor
