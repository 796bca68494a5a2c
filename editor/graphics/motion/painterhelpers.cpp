/*
 * Gives the motion painters their common text and card helpers. Several only pass their arguments
 * on to a library routine, sometimes in another order, while the letter poses, the rising caption
 * and the cards are worked out here from the context's time and frame size. The card helpers save
 * and restore the painter around their transforms. The two strokeMissesDevice tests share
 * deviceCorners and penReach, and answer false whenever they can't prove that a stroke stays off
 * the device, so a caller may skip drawing only on true.
 */
#include "editor/graphics/motion/painterhelpers.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/graphics/motion/textrows.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace editor {

// An empty pose draws nothing at all, rather than an unposed title.
void gradientLetters(const Ctx &c, const QString &text, double pixelSize, double y, const LetterPose &pose)
{
    if (pose)
        extrudedLetters(c, pixelSize, text, QPointF(c.cx(), y), pose);
}

// Letter i starts at 0.1 * i seconds and takes 0.7 s, so letter 3 starts at 0.3 s. Clamping e
// drops the overshoot from the tilt, which thus stops at 0 instead of leaning past it. The turn is
// left as the caller set it.
void flipUpLetter(const Ctx &c, int i, double &tilt, double &, double &scale)
{
    const double e = easeOutBack((c.t - 0.1 * i) / 0.7);
    tilt = clamp01(e) * 88 - 88;
    scale = e > 0.02 ? 1 : 0;
}

// Each letter rocks 0.2 s behind the one before it (0.6 / 3), up to 30 degrees either way. Here
// the overshoot is kept, so a letter swells past full size before settling.
void wobblePopLetter(const Ctx &c, int i, double &tilt, double &turn, double &scale)
{
    tilt = 30 * std::sin(3 * c.t - 0.6 * i);
    turn = -10;
    scale = easeOutBack((c.t - 0.06 * i) / 0.6);
}

void marqueeRow(QPainter &painter, const QString &text, const QFont &font, double y, double span, double offset,
                const QColor &colour, double outlineWidth, int mode)
{
    textRow(painter, text, font, y, span, offset, colour, outlineWidth, mode);
}

void marqueeWaveRow(QPainter &painter, const QString &text, const QFont &font, double y, double span, double offset,
                    const QColor &colour, double outlineWidth, int mode, const QColor &highlight, double t, int row)
{
    // Only the time is filled in; the rest of this local context keeps its defaults. Should
    // sweepTextRow come to need more from it, that has to be set here.
    Ctx c;
    c.t = t;
    sweepTextRow(painter, text, font, y, span, offset, colour, highlight, outlineWidth, mode, c, row);
}

void risingCaption(const Ctx &c, const QString &text, const QColor &colour, double y, double start)
{
    if (text.isEmpty())
        return;
    // Cubic ease-out: a quarter of a second after start, p is 1 - 0.5^3 = 0.875, so the text is
    // 87.5 % opaque and 2.5 reference pixels below its place.
    const double p = 1 - std::pow(1 - clamp01(2 * (c.t - start)), 3);
    if (!(p > 0))
        return;
    fillText(*c.painter, text, c.typeFont(0.04 * c.height, false), QPointF(c.cx(), y + (1 - p) * 20 * c.scale),
             fadeColour(colour, p));
}

double pushSlideX(const Ctx &c, double u, int index, int count, double direction)
{
    // Note the changed order: u goes last, after direction. Both are doubles, so the compiler
    // would not notice a swap.
    return speedEchoX(c, index, count, direction, u);
}

void wordCaption(const Ctx &c, const QString &text, QPointF at, double pixelSize, double progress)
{
    c.wordReveal(text, at, pixelSize, progress);
}

void showcaseCard(const CardSet &cards, const Ctx &c, int index, QPointF offset, double angle, double opacity,
                  bool showText)
{
    // With 3 words, indexes 0 to 4 are drawn, and 3 and 4 stay blank. Refusing negative indexes
    // also keeps the colour lookup by index % 3 inside its array.
    if (index < 0 || index >= cards.count + 2)
        return;
    QPainter &g = *c.painter;
    const double h = c.height;
    g.save();
    g.setOpacity(g.opacity() * opacity);
    // Moving the origin to the card's centre before rotating makes the card turn about its own
    // middle, and lets everything below use coordinates relative to it.
    g.translate(c.cx() + offset.x(), c.cy() + offset.y());
    g.rotate(angle);
    const QRectF card(-cards.size.width() / 2, -cards.size.height() / 2, cards.size.width(), cards.size.height());
    const double radius = 0.012 * h;
    g.setPen(Qt::NoPen);
    g.setBrush(fadeColour(Qt::black, 0.18));
    g.drawRoundedRect(card.translated(0, 0.012 * h), radius, radius);
    const QColor fill = cards.colours[index % 3];
    g.setBrush(fill);
    g.drawRoundedRect(card, radius, radius);
    if (showText && index < cards.count) {
        const QColor ink = inkFor(fill);
        fillText(g, cards.words.value(index).toUpper(), cards.font, QPointF(0, 0), ink);
        // A small ring with a diagonal stroke in the top right corner; at a height of 1080 it sits
        // 32 pixels in from both edges with a radius of 14.
        const QPointF mark(card.right() - 0.03 * h, card.top() + 0.03 * h);
        g.setPen(QPen(fadeColour(ink, 0.7), 1.3 * c.scale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(mark, 0.013 * h, 0.013 * h);
        g.drawLine(mark + QPointF(-0.004 * h, 0.004 * h), mark + QPointF(0.004 * h, -0.004 * h));
    }
    g.restore();
}

// Draws the whole card and its text and lets the clip keep one half, so the letters of both halves
// meet at the fold. The card must be centred vertically on c.cy(), as the clip takes that line for
// the fold.
void flapHalf(const Ctx &c, const QRectF &card, const QFont &font, const QString &text, bool top, double squash,
              double shade)
{
    QPainter &g = *c.painter;
    const QRectF clip(card.left(), top ? card.top() : c.cy(), card.width(), card.height() / 2);
    g.save();
    // Scaling between the two translations leaves the centre line in place: with a squash of 0.5,
    // a point 100 below it lands 50 below. The clip is set afterwards, so it shrinks along with
    // the card.
    g.translate(0, c.cy());
    g.scale(1, squash);
    g.translate(0, -c.cy());
    g.setClipRect(clip, Qt::ReplaceClip);
    g.setPen(Qt::NoPen);
    g.setBrush(shadeColour(QColor(18, 19, 24), shade));
    g.drawRoundedRect(card, 0.02 * c.height, 0.02 * c.height);
    fillText(g, text, font, c.centre, shadeColour(Qt::white, shade));
    g.restore();
}

namespace {

// The device's corners in the painter's coordinates, with the margin (there)
// that covers antialiasing and curve flattening; false when the painter
// turns or shears.
bool deviceCorners(const QPainter &painter, QPointF corners[4], double *margin)
{
    const QPaintDevice *device = painter.device();
    const QTransform m = painter.deviceTransform();
    // A brush would paint the inside of the outline, where the device lies, so it rules the
    // shortcut out. Zero scales go too, since the matrix could not be inverted and the margin
    // would divide by zero.
    if (!device || m.type() > QTransform::TxScale || painter.brush().style() != Qt::NoBrush
        || painter.pen().style() == Qt::NoPen || m.m11() == 0 || m.m22() == 0)
        return false;
    // Two device pixels become painter units here: at a scale of 0.5 the margin is 4. The smaller
    // of the two scales gives the larger, more careful value.
    const QTransform back = m.inverted();
    const double w = device->width(), h = device->height();
    corners[0] = back.map(QPointF(0, 0));
    corners[1] = back.map(QPointF(w, 0));
    corners[2] = back.map(QPointF(w, h));
    corners[3] = back.map(QPointF(0, h));
    *margin = 2 / std::min(std::abs(m.m11()), std::abs(m.m22()));
    return true;
}

// How far from the outline the pen's ink can reach.
double penReach(const QPen &pen)
{
    // Half the width, because a stroke is centred on its outline. Widths below 1 count as 1, so a
    // zero-width pen still has some reach.
    double reach = std::max(pen.widthF(), 1.0) / 2;
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
        reach *= std::max(1.0, pen.miterLimit());
    return reach;
}

} // namespace

bool strokeMissesDevice(const QPainter &painter, const QPolygonF &convex)
{
    QPointF corners[4];
    double margin = 0;
    const qsizetype n = convex.size();
    if (n < 3 || !deviceCorners(painter, corners, &margin))
        return false;
    const double clearance = penReach(painter.pen()) + margin;
    double turn = 0;
    // Convexity test: the cross product at each corner must have the same sign. Straight corners
    // and repeated points give 0 and are refused, so a polygon must not repeat its first point at
    // the end.
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = convex.at(i), b = convex.at((i + 1) % n), c = convex.at((i + 2) % n);
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if (!std::isfinite(cross) || cross == 0 || (turn != 0 && (cross > 0) != (turn > 0)))
            return false;
        turn = cross;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = convex.at(i), b = convex.at((i + 1) % n);
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!(length > 0))
            return false;
        // Four corners are enough: the device is a rectangle, so if they lie on the inner side of
        // an edge, so does everything between them. The sign of turn makes the test work for
        // either winding.
        for (const QPointF &p : corners) {
            // Distance of p on the inner side of the edge a -> b.
            const double inside =
                ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x())) / length * (turn > 0 ? 1 : -1);
            if (!(inside > clearance))
                return false;
        }
    }
    return true;
}

bool strokeMissesDevice(const QPainter &painter, QPointF centre, double radius)
{
    QPointF corners[4];
    double margin = 0;
    if (!deviceCorners(painter, corners, &margin))
        return false;
    // Bezier quarters stray a little from the true circle.
    const double inner = radius - penReach(painter.pen()) - margin - 0.002 * radius;
    for (const QPointF &p : corners) {
        if (!(std::hypot(p.x() - centre.x(), p.y() - centre.y()) < inner))
            return false;
    }
    return true;
}

} // namespace editor
