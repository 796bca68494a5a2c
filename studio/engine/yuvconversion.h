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

// A decoded 4:2:0 frame (limited range) the sources read as BT.601 to what
// reading it so and converting that picture with
// bgraToYuv420 gives, within rounding: luma moved by its chroma, chroma
// remixed and filtered down the rows as that conversion filters it.
void rec601ToRec709(const uint8_t *const source[3], const int sourceLines[3], int width, int height,
                    uint8_t *const planes[3], const int linesizes[3]);

// Rows of limited-range samples (luma 16-235, chroma 16-240 about 128) at
// full range 0-255, as JPEG keeps them.
void lumaToFullRange(const uint8_t *in, int n, uint8_t *out);
void chromaToFullRange(const uint8_t *in, int n, uint8_t *out);

// Rows of a limited-range BT.709 4:2:0 frame as JPEG keeps them, BT.601 at
// full range: a chroma row, and the two picture rows over it (width samples,
// (width + 1) / 2 in each chroma row).
void bt709ChromaToJpeg(const uint8_t *u, const uint8_t *v, int n, uint8_t *outU, uint8_t *outV);
void bt709LumaToJpeg(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, int width, uint8_t *out0,
                     uint8_t *out1);

} // namespace yuvconversion
