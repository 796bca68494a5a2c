#pragma once

// Painting on a picture in bands of rows at once.

#include <QImage>

#include <functional>

class QPainter;

namespace editor::afx {

// Runs paint once per band of the picture's rows, the bands in parallel, each
// painter seeing the whole picture with its clip on its own rows. Only for
// drawing whose every row comes out as when painted whole: fills, pictures
// drawn at a whole-pixel place and pictures scaled upright into a rectangle.
// Not lines, outlines or turned pictures, whose edges are stepped from where
// the clip starts.
void paintInBands(QImage &picture, const std::function<void(QPainter &)> &paint);

} // namespace editor::afx
