#pragma once

// Colour tools that work on whole pictures: the look export to a .cube file,
// the white balance measure, the colour match of lift and gain, and the
// false-colour view.

#include "editor/model/animation.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>

namespace editor {

struct PictureStats
{
    std::array<double, 3> mean{0, 0, 0}; // red, green, blue, 0..1
    std::array<double, 3> deviation{0, 0, 0};
};

struct ColorMatch
{
    std::array<double, 3> lift{0, 0, 0};
    std::array<double, 3> gain{1, 1, 1};
};

// Writes what the look does to colour at frame as an N-point .cube file
// (N = size clamped to 2..65, LF line ends), through the look pass itself with
// its spatial and random effects, key and matte left out. A failed write
// leaves an earlier file at path as it was.
bool exportCubeLook(const Animation &look, double frame, const QString &path, int size, QString *why);
// Red, green and blue factors (0.5..2) that make the picture's near-neutral
// colours (or, with too few, all its colours) neutral.
std::array<double, 3> measureWhiteBalance(const QImage &picture);
// Means and deviations of the channels over a coarse sampling grid.
PictureStats pictureStats(const QImage &picture);
// Lift and gain whose straight line brings the picture's channels to the
// reference's mean and spread, composed with the present lift and gain.
ColorMatch matchColors(const QImage &picture, const QImage &reference, const std::array<double, 3> &lift,
                       const std::array<double, 3> &gain);
// The picture scaled to size (nearest) with each pixel in the colour of its brightness band.
QImage falseColor(const QImage &picture, QSize size);

} // namespace editor
