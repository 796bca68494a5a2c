#pragma once

// Keys that make a clip's background transparent, and lens correction.

#include <QColor>
#include <QImage>

namespace editor {

// Chroma of a colour: Cb, Cr in integer arithmetic.
int chromaCb(int r, int g, int b);
int chromaCr(int r, int g, int b);

// Keys turn the picture into premultiplied ARGB.
void chromaKey(QImage &picture, const QColor &key, double tolerance, double softness, double spill);
void colorKey(QImage &picture, const QColor &color, double tolerance, double softness);
// The median colour of the picture's border; invalid for an empty picture.
QColor edgeColor(const QImage &picture);
void lumaKey(QImage &picture, bool keepBright, double tolerance, double softness);

// Radial distortion and red/blue fringing about the centre; keeps RGB32.
void lensCorrect(QImage &picture, double distortion, double fringe, double scale);

} // namespace editor
