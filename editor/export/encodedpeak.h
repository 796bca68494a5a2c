#pragma once

#include <QString>

namespace editor {

// The true peak of a file's first sound stream as a player decodes it (what
// the file says to skip left out), at its own rate and channels: the
// reading a delivery ceiling keeps under (TruePeakMeter::ceilingDb), at
// least FFmpeg's own 192 kHz reconstruction of it, in dB. False with *why
// when the file holds no sound that decodes.
bool readEncodedPeak(const QString &path, double *peakDb, QString *why);

} // namespace editor
