#pragma once

#include <QRect>

#include <cstdint>

class QImage;

// The smallest rectangle holding every pixel of a 32-bit picture whose word is
// not 0 (for a premultiplied picture, every pixel that shows), its rows looked
// at in bands; an empty rectangle when there is none.
QRect coveredRect(const QImage &picture);
// The same over a plane of bytes, w a row, rows stride bytes apart.
QRect coveredRect(const uint8_t *plane, int w, int h, std::ptrdiff_t stride);
