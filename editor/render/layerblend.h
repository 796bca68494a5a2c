#pragma once

#include <QImage>

#include <cstdint>

namespace editor {

// A whole-frame layer drawn over a canvas of its size at full opacity, band
// by band: what QPainter::drawImage(0, 0, layer) in source-over makes, byte
// for byte (the raster painter's arithmetic, its shortcuts for runs that are
// all opaque or all clear, and its copy of an RGB32 layer). The canvas is
// premultiplied ARGB; the layer premultiplied ARGB or RGB32. False, with
// nothing drawn, for any other format or size.
bool blendLayerOver(QImage &canvas, const QImage &layer);

// n premultiplied pixels drawn over dst as blendLayerOver draws a row. For
// valid premultiplied pixels the shortcuts make the bytes of the arithmetic,
// so any part of a row may be drawn on its own.
void blendRowOver(uint32_t *dst, const uint32_t *src, int n);

// A premultiplied ARGB picture made what drawing it so over a plain canvas
// (transparent, or opaque black) would make, in place, so that it can stand
// for that canvas. False, unchanged, for any other format.
bool flattenOnto(QImage &picture, bool transparent);

} // namespace editor
