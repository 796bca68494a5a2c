#pragma once

#include <QString>

namespace editor {

// The built-in presets folder, where the packs and the text designs that come
// with the editor lie: the override when set, else "presets" beside the
// program when it is a folder, else "../assets/presets" beside it.
QString presetsFolder();
void setPresetsFolderOverride(const QString &folder);

} // namespace editor
