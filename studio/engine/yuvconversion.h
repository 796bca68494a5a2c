#pragma once

#include <cstdint>

// BGRA pictures to 8-bit 4:2:0 (BT.709, limited range) with the very values
// FFmpeg's scaler gives for the encoders' settings (bilinear, same size),
// in a fraction of its time. The encoder compares the two on a test picture
// before it relies on this, and keeps the scaler when they differ.
namespace yuvconversion {

// Sides this conversion takes: even, and at least 4 rows.
bool fits(int width, int height);
void bgraToYuv420(const uint8_t *bgra, int stride, int width, int height, uint8_t *const planes[3],
                  const int linesizes[3]);

} // namespace yuvconversion
