/*
 * Works out the frame an output is cut from and the part of it that shows.
 */
#include "studio/engine/outputconfig.h"

#include <QRectF>

#include <algorithm>

QSize outputFrameSize(const QSize &size)
{
    // For 1080x1920, 1920 * 16 / 9 is 3413, made even as 3412, giving a 3412x1920 frame.
    if (size.height() > size.width())
        return QSize((size.height() * 16 / 9) & ~1, size.height());
    return size;
}

QRectF outputSourceRect(const OutputConfig &config, const QSize &frame)
{
    const double z = std::clamp(config.lookZoom, 100, 400) / 100.0;
    const double w = config.size.width() / z;
    const double h = config.size.height() / z;
    // The look places the rectangle within the spare room: zoom 200 on 1920x1080 shows 960x540,
    // and lookX 50 puts it at x = 480.
    const double x = std::clamp(config.lookX, 0, 100) * (frame.width() - w) / 100.0;
    const double y = std::clamp(config.lookY, 0, 100) * (frame.height() - h) / 100.0;
    return QRectF(x, y, w, h);
}
