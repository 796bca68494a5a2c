#pragma once

// Clip masks, their mattes, the soft blur that keeps transparency and track mattes.

#include "editor/model/animation.h"

#include <QImage>

namespace editor {

// All masks of a clip, in place. frame is the clip's time; scale is picture
// pixels per mask pixel. Without any mask that acts the picture is untouched.
void applyMasks(QImage &picture, const Animation &fx, double frame, double scale);
// One mask's matte: the source's size, premultiplied white, alpha = coverage.
QImage maskMatte(const Mask &mask, const QImage &source, double frame, double scale, double expand);
// A box-blurred premultiplied copy that keeps transparency.
QImage blurTransparent(const QImage &picture, int radius);
// The change of one non-cutting mask blended in through its matte.
void applyMaskEffect(QImage &picture, const Mask &mask, const QImage &matte, double scale);
// Multiplies a layer picture by the matte's alpha or luma (type 1..4; 0 does nothing).
void applyTrackMatte(QImage &picture, const QImage &matte, int type);

} // namespace editor
