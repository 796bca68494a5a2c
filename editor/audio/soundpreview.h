#pragma once

#include "editor/model/audiofxsettings.h"

#include <QImage>
#include <QSize>

namespace editor {

// Two seconds of a test voice run through the settings: the untouched wave in
// grey with the processed one over it in the accent colour. Each call
// processes the whole signal, so callers keep the picture.
QImage soundPreviewPicture(const AudioFxSettings &settings, const QSize &size);

// The fixed test voice: 96,000 interleaved stereo frames at 48 kHz, both sides
// equal, built once.
const std::vector<float> &soundPreviewSignal();

} // namespace editor
