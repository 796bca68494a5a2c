#pragma once

// What the tests of the motion-graphic painters share: a clear picture, a clip
// showing a kind, and readers of the ink a painter left.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>
#include <cstdlib>

namespace paintertest {

// The first kind of a category.
inline int firstKindIn(int category)
{
    int first = -1;
    editor::MotionGraphics::kindsIn(category, &first);
    return first;
}

inline QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline editor::Clip clipOf(int kind, const QString &text, double seconds)
{
    editor::Clip clip;
    clip.length = std::llround(seconds * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    return clip;
}

inline QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image = blank(size);
    editor::MotionGraphics::paint(image, clipOf(kind, text, editor::MotionGraphics::seconds(kind)), t * 25, 25, 0);
    return image;
}

// Gradient and glow looks show the colour's hue rather than the exact colour.
inline bool hasHue(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > 15 && k.hsvSaturation() > 100 && std::abs(k.hsvHue() - colour.hsvHue()) <= 6)
                return true;
        }
    }
    return false;
}

inline bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > 120 && std::abs(k.red() - colour.red()) <= 4 && std::abs(k.green() - colour.green()) <= 4
                && std::abs(k.blue() - colour.blue()) <= 4)
                return true;
        }
    }
    return false;
}

inline QRect inkBox(const QImage &image, int threshold = 127)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace paintertest
