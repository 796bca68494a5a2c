/*
 * Draws text as a solid slab turned in perspective. gradientText centres the glyph path on the
 * origin, poses it with a projective transform, stacks shifted copies from back to front for the
 * sides and paints a gradient face on top. extrudedLetters calls it once per visible letter,
 * asking a callback for each pose, and steps along the line by letter width.
 */
#include "editor/graphics/motion/gradienttext.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace editor {

namespace {

constexpr double kPlaneDistance = 1024;
constexpr double kLetterDepth = 24;

double radians(double degrees)
{
    return degrees * M_PI / 180;
}

// A turn about the vertical (yaw) or horizontal (pitch) axis seen from the distance.
QTransform axisTurn(double degrees, bool vertical, double distance)
{
    const double a = radians(degrees);
    // The sine goes into the projective term: at 30 degrees and distance 1024 a point at x = 512
    // has w = 0.75, so it grows, while one at -512 has 1.25 and shrinks.
    const double c = std::cos(a), s = -std::sin(a) / distance;
    return vertical ? QTransform(c, 0, s, 0, 1, 0, 0, 0, 1) : QTransform(1, 0, 0, 0, c, s, 0, 0, 1);
}

} // namespace

void gradientText(const Ctx &c, const QString &text, double pixelSize, double pitch, double yaw, double depth,
                  double scale, QPointF anchor, double roll)
{
    if (text.isEmpty() || !std::isfinite(pitch + yaw + depth + scale + roll))
        return;
    const QFont font = c.typeFont(pixelSize, true);
    const QFontMetricsF m(font);
    QPainterPath path;
    path.addText(-m.horizontalAdvance(text) / 2, (m.ascent() - m.descent()) / 2, font, text);

    QTransform pose;
    pose.translate(anchor.x(), anchor.y());
    pose.scale(scale, scale);
    pose.rotate(roll);
    const double distance = kPlaneDistance * c.scale;
    // Qt applies the left factor first, so a point is pitched, yawed, rolled, scaled and then
    // moved to the anchor.
    pose = axisTurn(yaw, true, distance) * pose;
    pose = axisTurn(pitch, false, distance) * pose;

    QPainter &g = *c.painter;
    g.save();
    g.setTransform(pose, true);
    g.setPen(Qt::NoPen);
    // Depth is laid out in reference pixels like every other length.
    const int N = std::max(1, int(depth * c.scale / 1.5));
    const double sy = std::sin(radians(yaw)), sp = std::sin(radians(pitch));
    {
        // The layers mostly cover the same pixels.
        const OnePassBatch layers;
        // The deepest layer goes first so that nearer ones cover it.
        for (int n = N; n >= 1; --n) {
            const double r = n * depth * c.scale / N;
            g.setBrush(mixColours(c.colour, 0.35 + 0.35 * (1 - double(n) / N)));
            drawPathOnePass(g, path.translated(r * (sy + 0.35), r * (0.45 - sp)));
        }
    }
    const QRectF box = path.boundingRect();
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, Qt::white);
    face.setColorAt(0.55, c.colour.lighter(140));
    face.setColorAt(1, c.colour);
    g.setBrush(face);
    g.setPen(QPen(fadeColour(Qt::white, 0.6), 1.2));
    drawPathInPieces(g, path);
    g.restore();
}

void extrudedLetters(const Ctx &c, double pixelSize, const QString &title, QPointF anchor, const LetterPose &pose)
{
    if (title.isEmpty())
        return;
    const QFont font = c.typeFont(pixelSize, true);
    double x = anchor.x() - textWidth(title, font) / 2;
    int i = 0;
    for (qsizetype k = 0; k < title.size(); ++k, ++i) {
        const qsizetype n = title.at(k).isHighSurrogate() && k + 1 < title.size() ? 2 : 1;
        const QString letter = title.mid(k, n);
        // A surrogate pair is two units but one letter, so k skips ahead while i still rises by
        // one.
        k += n - 1;
        const double a = textWidth(letter, font);
        double pitch = 0, yaw = 0, scale = 1;
        pose(i, pitch, yaw, scale);
        // A letter too small to see is skipped, yet its width still counts, so the others stay
        // put.
        if (scale > 0.02)
            gradientText(c, letter, pixelSize, pitch, yaw, kLetterDepth, scale, QPointF(x + a / 2, anchor.y()), 0);
        x += a;
    }
}

} // namespace editor
