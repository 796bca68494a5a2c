#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace editor {

class Project;
struct Clip;

// Why no move was found, for telling the user.
enum class SyncMiss {
    None,
    Retimed, // a clip plays at another speed, reversed or ramped
    NoSound, // less than a second of readable sound
    NoMatch, // nothing alike within the search range (or silence)
    Repeats, // the sound repeats: several moves fit about as well
};

// Why, in the user's words: "its sound repeats, so several places match".
QString syncMissText(SyncMiss miss);

struct SyncResult
{
    int64_t offset = 0; // frames to add to clip B's start
    bool found = false;
    SyncMiss miss = SyncMiss::None;
};

// One value per 5 ms of the clip's used sound (at most maxSeconds): the rise
// of its loudness, centred and scaled to unit spread. Empty when the media is
// missing or its sound cannot be read.
std::vector<float> onsetEnvelope(const Project &project, const Clip &clip, double maxSeconds);

// The move of B, within ±maxSeconds of where it sits, at which its onsets
// best meet A's; not found for retimed clips, less than a second of sound,
// silence, or a match that is not clearly better than the next one.
SyncResult syncBySound(const Project &project, const Clip &a, const Clip &b, double maxSeconds);

// The search alone, on two envelopes; expected is where B sits, in blocks.
SyncResult matchOnsets(const std::vector<float> &ea, const std::vector<float> &eb, int64_t expected, int range,
                       int fps);

} // namespace editor
