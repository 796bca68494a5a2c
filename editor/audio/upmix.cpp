/*
 * Spreads a stereo mix over 5.1 or 7.1 channels at 48 kHz. Dialogue, when given, is taken out of
 * the front pair and sent to the centre; the rears replay that dialogue-free front from a ring of
 * earlier frames, and the LFE is the mono mix through two low-pass stages. Blocks must arrive in
 * order with the same state, since ring and filters carry over.
 */
#include "editor/audio/upmix.h"

#include <cmath>

namespace editor {

namespace {

constexpr int kDelay51 = 576; // 12 ms
constexpr int kDelay71 = 960; // 20 ms
constexpr int kSide71 = 480;  // 10 ms
constexpr float kCentre = 0.70710677f;

template <int Channels>
void upmix(UpmixState &state, const float *mix, const float *dialogue, float *out, int frames)
{
    if (frames <= 0)
        return;
    constexpr int ring = Channels == 6 ? kDelay51 : kDelay71;
    // Made at the first block; later blocks only read and write it.
    if (state.delay.size() != size_t(ring) * 2) {
        state.delay.assign(size_t(ring) * 2, 0.0f);
        state.delayIndex = 0;
    }
    // One-pole coefficient for 120 Hz, about 0.0156; the two stages below share it.
    const double a = 1.0 - std::exp(-2.0 * M_PI * 120.0 / 48000.0);
    float *delay = state.delay.data();
    for (int i = 0; i < frames; ++i) {
        const float mL = mix[2 * i], mR = mix[2 * i + 1];
        const float dL = dialogue ? dialogue[2 * i] : 0.0f;
        const float dR = dialogue ? dialogue[2 * i + 1] : 0.0f;
        const float fL = mL - dL, fR = mR - dR;
        float *o = out + size_t(i) * Channels;
        o[0] = fL;
        o[1] = fR;
        o[2] = (dL + dR) * kCentre;
        const double x = double(mL + mR) * 0.5;
        state.lowPass1 += (x - state.lowPass1) * a;
        state.lowPass2 += (state.lowPass1 - state.lowPass2) * a;
        o[3] = float(state.lowPass2);
        // Read before being overwritten below, so it still holds the frame from one full ring
        // earlier.
        float *slot = delay + 2 * state.delayIndex;
        if constexpr (Channels == 6) {
            o[4] = slot[0] * 0.5f;
            o[5] = slot[1] * 0.5f;
        } else {
            o[4] = slot[0] * 0.4f;
            o[5] = slot[1] * 0.4f;
            // Half a ring past the oldest frame: at index 0 this is slot 480, written 480 frames
            // ago.
            const float *side = delay + 2 * ((state.delayIndex + kSide71) % kDelay71);
            o[6] = side[0] * 0.5f;
            o[7] = side[1] * 0.5f;
        }
        slot[0] = fL;
        slot[1] = fR;
        state.delayIndex = (state.delayIndex + 1) % ring;
    }
}

} // namespace

void upmix51(UpmixState &state, const float *mix, const float *dialogue, float *out, int frames)
{
    upmix<6>(state, mix, dialogue, out, frames);
}

void upmix71(UpmixState &state, const float *mix, const float *dialogue, float *out, int frames)
{
    upmix<8>(state, mix, dialogue, out, frames);
}

} // namespace editor
