#pragma once

#include "editor/model/project.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace editor {

// The value of a test sound at a time in seconds: left, right.
using StereoGenerator = std::function<std::pair<double, double>(double)>;

// A 16-bit stereo 48 kHz WAV file of the generated values (clamped to -1..1),
// written into the folder; its full path. A failed write is not reported.
QString makeStereoWav(const QString &folder, const QString &name, double seconds, const StereoGenerator &generator);

// A fresh project with one audio track and one clip per sound file, in order.
struct SoundProject
{
    Project project;
    QList<int32_t> tracks;
    QList<int32_t> clips;
};
SoundProject buildProjectFromSounds(const QStringList &wavPaths);

// The whole sequence's mix, interleaved stereo at 48 kHz, as playback and
// export render it. Plug-in slots load only libraries inside pluginFolders
// (empty: the plug-in standards' own folders).
std::vector<float> renderMix(const Project &project, const QStringList &pluginFolders = {});
// RMS of one channel (0 left, 1 right) between two times in seconds.
double measureRms(const std::vector<float> &mix, double start, double end, int channel);
// Upward zero crossings of the left channel per second between two times.
double zeroCrossingRate(const std::vector<float> &mix, double start, double end);
bool isNear(double value, double expected, double tolerance);
// The part of a stereo sine at this frequency that a 5.1 upmix keeps in its LFE.
double lfeShare(double frequency);
// RMS of channel c of interleaved output with `channels` channels over the
// second half of its first second.
double channelRms(const std::vector<float> &samples, int channels, int channel);
// dB by which the expander at this threshold changes a 440 Hz sine of this amplitude.
double expanderChange(double amplitude, double threshold);

// The mixer, ducking, loudness, pitch, sync by sound, the plug-in host (with
// the test effect beside the program), upmix, expander and recordings, on
// test sounds written into the folder. One line per check, then the summary;
// 0 when every check held. `replacedSounds`, when given, writes the named test
// sounds from other generators.
int audioTest(const QString &folder, const QHash<QString, StereoGenerator> &replacedSounds = {});

} // namespace editor
