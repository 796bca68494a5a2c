#pragma once

#include <vector>

namespace editor {

// Carried across every block of one surround export so that the rear delay
// and the LFE filters run on without a seam.
struct UpmixState
{
    std::vector<float> delay; // stereo frames of the front without dialogue
    int delayIndex = 0;
    double lowPass1 = 0;
    double lowPass2 = 0;
};

// Stereo mix (and the dialogue stem, or null) to 5.1: FL FR FC LFE SL SR,
// frames × 6 floats.
void upmix51(UpmixState &state, const float *mix, const float *dialogue, float *out, int frames);
// To 7.1: FL FR FC LFE BL BR SL SR, frames × 8 floats.
void upmix71(UpmixState &state, const float *mix, const float *dialogue, float *out, int frames);

} // namespace editor
