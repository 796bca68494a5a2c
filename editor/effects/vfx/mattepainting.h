#pragma once

// Painted scenery: skies and landscapes made from numbers alone, for the
// matte painting, set extension and environment replacement tools.

#include <QColor>
#include <QImage>
#include <QSize>

namespace editor::afx {

struct SkyPalette
{
    QColor top;
    QColor horizon;
    QColor light; // the sun's or the moon's
    bool night = false;
};

// The sky of a time of day (0 day, 1 golden hour, 2 dusk, 3 night; others day), or of another world.
SkyPalette skyPalette(int timeOfDay, bool alien);
// An opaque sky with clouds drifting in time and, when asked, stars. With
// rows at 0 or more only the top rows are asked for, and those below them
// are left undefined.
QImage paintSky(QSize size, const SkyPalette &palette, float clouds, float drift, int variation, double seconds,
                bool stars, int rows = -1);
// An opaque landscape of a scene (0 mountains .. 5 another world) under its sky.
QImage paintMatte(QSize size, int scene, int timeOfDay, float haze, float clouds, float drift, int variation,
                  double seconds);

} // namespace editor::afx
