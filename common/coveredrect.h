#pragma once

#include <QRect>

class QImage;

// The smallest rectangle holding every pixel of a 32-bit picture whose word is
// not 0 (for a premultiplied picture, every pixel that shows), its rows looked
// at in bands; an empty rectangle when there is none.
QRect coveredRect(const QImage &picture);
