#pragma once

// Mattes of the VFX tools: one float a pixel, row by row, 0 see-through to
// 1 opaque, and the picture operations that read and write them.

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace editor::afx {

using Matte = std::vector<float>;

// Each pixel's alpha / 255.
Matte alphaOf(const QImage &picture);
// Gives every pixel the matte's alpha, rescaling its colour; a fully
// transparent pixel never becomes visible.
void setAlpha(QImage &picture, const Matte &matte);
// Square minimum (grow false) or maximum (grow true) filter of side 2r + 1.
void spread(Matte &matte, int width, int height, int radius, bool grow);
void blurMatte(Matte &matte, int width, int height, int radius);
// The matte as opaque grey, white where kept.
void showMatte(QImage &picture, const Matte &matte);
// The box of the pixels of alpha 129 or more, looking at every second row
// and column; the whole picture when there are none.
QRectF opaqueBounds(const QImage &picture);
// Premultiplied bilinear sample with pixel centres at +0.5; outside reads
// as transparent black.
uint32_t sampleBilinear(const QImage &picture, float x, float y);

} // namespace editor::afx
