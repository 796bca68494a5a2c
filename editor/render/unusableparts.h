#pragma once

#include <QStringList>

namespace editor {

struct Project;

// What the project asks for that a render cannot use, each as "<file>: <why>":
// a look file that is refused (too large, not a 3D table, values that are
// no numbers) and a media file that is not there. A render draws without
// them, so its result and the monitors name them. Each file is read once
// for as long as its time and size stay the same.
QStringList unusableParts(const Project &project);

} // namespace editor
