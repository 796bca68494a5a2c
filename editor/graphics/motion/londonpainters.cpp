/*
 * Sets a line of text as separate shapes, one per letter or per word, that enter one after
 * another, move, and leave before the clip ends. londonStyle turns a look number into a preset and
 * lets the style words change it; drawLondon then fits the font, cuts the text into pieces and
 * gives each its place in the order. Each piece is drawn from its own entrance and exit progress,
 * with a hash of its index and the look in place of stored randomness, so a frame depends only on
 * its time. The first line is the text, the second the style words and the third a caption.
 */
#include "editor/graphics/motion/londonpieces.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

enum Motion { Pop = 0, Drop = 1, Scatter = 2, Morph = 3, Rock = 4 };
// The values matter: Morph steps through them by adding 1 modulo 8, so morphShapePath is also
// given 6 and 7, which have no name here.
enum Shape { Pill = 0, Square = 1, Circle = 2, Flower = 3, Star = 4, Hex = 5 };

double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

constexpr int kRampSize = 768;

// A linear gradient from a to b as a transformed one-row texture, padded over
// one length on either side (the gloss runs to twice its length): Qt's gradient fills do not blend to the
// same bytes on every thread, textures do.
QBrush rampBrush(QPointF a, QPointF b, const QColor &from, const QColor &to)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Points that coincide have no direction to divide by, so the fill is the plain first colour.
    // Written with a negation, the test also catches a length that is not a number.
    if (!(length > 1e-9))
        return QBrush(from);
    QImage ramp(kRampSize, 1, QImage::Format_ARGB32_Premultiplied);
    // The texels cover positions -1 to 2, a third of them for each length. Texel 256 lies at
    // 0.002, just past a, and texel 511 at 0.998, just before b.
    for (int x = 0; x < kRampSize; ++x)
        ramp.setPixelColor(x, 0, blendColours(from, to, (x + 0.5) / kRampSize * 3 - 1));
    QBrush brush(ramp);
    const QPointF step = d * (3.0 / kRampSize);
    const QPointF origin = a - d;
    // The texture's x axis runs along d from one length before a, and its y axis is a unit vector
    // across it. The row repeats across, so colour changes only along d.
    brush.setTransform(QTransform(step.x(), step.y(), -d.y() / length, d.x() / length, origin.x(), origin.y()));
    return brush;
}

} // namespace

LondonStyle londonStyle(int look, const QColor &colour, const QString &styleWords)
{
    LondonStyle s;
    s.shape = Square;
    s.letters = true;
    s.random = 0.25;
    s.spin = 0;
    s.speed = 1;
    s.size = 1;
    s.gap = 0.18;
    s.order = 0;
    s.outline = false;
    s.shadows = true;
    s.colourA = colour;
    s.colourB = vividHue(colour, 315);
    s.ink = Qt::white;
    s.motion = Pop;
    struct Preset
    {
        int shape;
        bool letters;
        double random;
        double spin;
        int motion;
    };
    static constexpr Preset kPresets[] = {
        {Pill, false, 0, 0, Pop},      // "Word pills"
        {Square, true, 0.2, 0, Pop},   // "Letter tiles"
        {Circle, true, 0.15, 0, Drop}, // "Bead drop"
        {Flower, true, 0.3, 180, Pop}, // "Flower spin"
        {Star, true, 0.5, 0, Scatter}, // "Star scatter"
        {Square, true, 0.9, 30, Rock}, // "Wild tiles"
        {Circle, true, 0.2, 0, Morph}, // "Shape morph"
        {Hex, true, 0.2, 0, Pop},      // "Neon outline"
    };
    // Looks 0 to 6 have their own preset; other numbers, negative ones included, take the last.
    const int preset = look >= 0 && look < 7 ? look : 7;
    const Preset &p = kPresets[preset];
    s.shape = p.shape;
    s.letters = p.letters;
    s.random = p.random;
    s.spin = p.spin;
    s.motion = p.motion;
    if (preset == 7) {
        s.outline = true;
        s.shadows = false;
    }
    // Applied last, so that the words can override the preset.
    applyStyleWords(s, styleWords);
    return s;
}

void drawLondon(Ctx &c, int look)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height;
    const LondonStyle style = londonStyle(look, c.colour, c.lines.size() > 1 ? c.lines.at(1).trimmed() : QString());
    const QString text = c.line(0, QStringLiteral("LONDON"));

    QFont font = c.typeFont(100, true);
    const double a100 = QFontMetricsF(font).horizontalAdvance(text);
    const double k = style.letters ? 1 + 1.6 * style.gap : 1.0;
    // The width at 100 pixels is scaled up, with k allowing for the gaps. For width 1920, height
    // 1080, a100 = 400 and gap 0.18, k is 1.288 and the width allows 298, but a sixth of the
    // height, 180, wins. The inner 1.0 covers empty text and the 4 keeps the pixel size valid.
    const int px = std::max(int(std::min(0.8 * w / std::max(a100 * k / 100, 1.0), h / 6 * style.size)), 4);
    font.setPixelSize(px);
    double spacing = 0;
    if (style.letters) {
        spacing = 1.6 * style.gap * px;
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    } else {
        font.setWordSpacing(0.6 * px);
    }
    const double capH = QFontMetricsF(font).capHeight();
    // Letters are centred one at a time, and letter spacing would add a trailing gap to the
    // advance and push each one left of its shape.
    QFont letterFont = font;
    if (style.letters)
        letterFont.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetricsF letterMetrics(letterFont);

    QList<TextPiece> pieces = textPieces(text, font, QPointF(w / 2, h / 2), style.letters, spacing);
    const qsizetype n = pieces.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Position along the text from 0 to 1; a single piece gets 0 instead of a division by
        // zero. Case 1 below starts from the end, 2 from the middle outwards, and 3 in a shuffled
        // but repeatable order.
        const double m = n < 2 ? 0.0 : double(i) / double(n - 1);
        switch (style.order) {
        case 1:
            pieces[i].order = 1 - m;
            break;
        case 2:
            pieces[i].order = 2 * std::abs(m - 0.5);
            break;
        case 3:
            pieces[i].order = hash01(13.7 * double(i) + 2);
            break;
        default:
            pieces[i].order = m;
            break;
        }
    }

    const double T = style.speed * t;
    const double span = std::clamp(1.2 / style.speed, 0.4, 2.0);
    // The exit starts here on the clock scaled by speed. The last piece starts 0.3 later and takes
    // 0.35, so everything is gone 0.05 before the end.
    const double E = style.speed * c.length - 0.7;
    const double D = style.random;
    for (qsizetype i = 0; i < n; ++i) {
        const TextPiece &piece = pieces.at(i);
        const double o = piece.order;
        const double local = T - (0.15 + o * span);
        // The entrance lasts 0.5. With a span of 1.2 the piece of order 1 starts at T = 1.35 and
        // is fully in at 1.85.
        const double H = clamp01(2 * local);
        const double X = clamp01((T - E - 0.3 * o) / 0.35);
        if (H <= 0 || X >= 1)
            continue;
        const double rx =
            style.letters ? 0.78 * std::max(piece.box.width(), capH) : piece.box.width() / 2 + 0.55 * capH;
        const double ry = style.letters ? rx : 0.95 * capH;

        // The seed depends on piece and look but not on time, so a piece keeps its tilt and offset
        // in every frame. The added 1 to 6 give separate draws, and D = 0 removes the resting
        // variation.
        const double z = 7.31 * double(i) + 3.3 * double(look);
        const double J = 1 + (hash01(z) - 0.5) * 0.5 * D;
        double turn = (hash01(z + 1) - 0.5) * 50 * D;
        double dx = (hash01(z + 2) - 0.5) * 0.5 * capH * D;
        double dy = (hash01(z + 3) - 0.5) * 0.9 * capH * D;

        double S = 1, v = 1, blend = 0;
        int from = style.shape, to = style.shape;
        switch (style.motion) {
        case Drop:
            v = clamp01(3 * H);
            dy -= (1 - easeOutBounce(H)) * 0.35 * h;
            break;
        case Scatter: {
            const double q = easeOutBack(H);
            // Turn and offsets all carry the factor 1 - q, so the piece ends exactly on its
            // resting place.
            turn += (hash01(z + 6) > 0.5 ? 1 : -1) * (1 - q) * 260;
            S = 0.4 + 0.6 * clamp01(1.4 * H);
            dx += (hash01(z + 4) - 0.5) * 0.7 * w * (1 - q);
            dy += (hash01(z + 5) - 0.5) * 0.7 * h * (1 - q);
            break;
        }
        case Morph: {
            S = easeOutBack(H);
            const double Q = 1.6 * std::max(local, 0.0);
            const double whole = std::floor(Q);
            // A piece changes shape 1.6 times per unit of T. From shape 2 with Q = 1.5 it is
            // between 3 and 4 at a blend of 0.5.
            from = int(std::fmod(style.shape + whole, 8.0));
            to = (from + 1) % 8;
            blend = smooth(Q - whole);
            // Back to the style's own shape 0.8 before the exits begin, so the pieces do not leave
            // halfway through a change.
            if (T > E - 0.8) {
                from = to = style.shape;
                blend = 0;
            }
            if (from == Pill)
                from = Circle;
            if (to == Pill)
                to = Circle;
            break;
        }
        case Rock:
            S = easeOutBack(H);
            turn += 9 * D * std::sin(1.3 * double(i) + 2.2 * T);
            dy += 0.18 * capH * (D + 0.3) * std::sin(0.8 * double(i) + 3 * T);
            break;
        default:
            S = easeOutBack(H);
            break;
        }
        // The spin dies away with the cube of what is left of the entrance: 180 degrees is down to
        // 22.5 at H = 0.5.
        turn += std::pow(1 - H, 3) * style.spin;
        const double F = S * (1 - X * X * X) * J;
        if (F <= 0.01)
            continue;

        p.save();
        // Multiplied into the painter's opacity, not set outright, so a fade applied outside still
        // holds.
        p.setOpacity(p.opacity() * v * (1 - X));
        // Move, turn, scale in this order make the piece's centre the origin, so the outline and
        // letter below are built around (0, 0).
        p.translate(piece.centre + QPointF(dx, dy));
        p.rotate(turn);
        p.scale(F, F);
        QPainterPath outline;
        if (style.shape == Pill && style.motion != Morph) {
            const double hp = (style.letters ? 2 : 1.9) * ry;
            outline.addRoundedRect(QRectF(-rx, -hp / 2, 2 * rx, hp), hp / 2, hp / 2);
        } else {
            outline = morphShapePath(from, to, blend, QPointF(0, 0), rx, ry, 2 * T + double(i));
        }
        if (style.shadows && !style.outline) {
            p.save();
            p.translate(0, 0.08 * capH);
            p.fillPath(outline, QColor(0, 0, 0, 90));
            p.restore();
        }
        const QRectF bounds = outline.boundingRect();
        const QBrush g = rampBrush(bounds.topLeft(), bounds.bottomRight(), style.colourA, style.colourB);
        if (style.outline) {
            const double base = p.opacity();
            p.setBrush(Qt::NoBrush);
            // Widest first: three faint strokes make the glow, then a thin one at full strength
            // lies on top. setOpacity replaces the value, so each is worked out from base.
            for (int glow = 4; glow >= 1; --glow) {
                p.setOpacity(glow > 1 ? base * 0.22 : base);
                p.setPen(QPen(g, 0.09 * glow * capH, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
                p.drawPath(outline);
            }
            p.setOpacity(base);
        } else {
            p.fillPath(outline, g);
            // A gloss that fades from the top edge to nothing at the middle.
            p.fillPath(outline,
                       rampBrush(QPointF(0, bounds.top()), QPointF(0, bounds.center().y()), QColor(255, 255, 255, 70),
                                 QColor(255, 255, 255, 0)));
        }
        // Turns the letter back by 0.6 of the tilt so it stays readable: a shape at 30 degrees
        // carries a letter at 12. Scattered letters tumble with their shape.
        if (style.motion != Scatter)
            p.rotate(-0.6 * turn);
        QPainterPath letter;
        const QFont &pieceFont = style.letters ? letterFont : font;
        const double advance = style.letters ? letterMetrics.horizontalAdvance(piece.text)
                                             : QFontMetricsF(font).horizontalAdvance(piece.text);
        // addText starts at the left end of the baseline, so half the advance centres the piece
        // sideways and half the capital height centres capitals vertically.
        letter.addText(-advance / 2, capH / 2, pieceFont, piece.text);
        if (style.shadows) {
            p.save();
            p.translate(0, 0.05 * capH);
            p.fillPath(letter, QColor(0, 0, 0, 70));
            p.restore();
        }
        p.fillPath(letter, style.ink);
        p.restore();
    }

    // The caption waits until the last piece has begun to enter, at 0.3 + span, and fades out from
    // E along with the first ones to leave.
    const QString caption = c.lines.size() > 2 ? c.lines.at(2).trimmed() : QString();
    if (!caption.isEmpty())
        fillText(p, caption, c.typeFont(0.32 * capH, false), QPointF(w / 2, h / 2 + 1.6 * capH),
                 fadeColour(Qt::white, 0.85 * clamp01((T - 0.3 - span) / 0.4) * (1 - clamp01((T - E) / 0.35))));
}

} // namespace editor
