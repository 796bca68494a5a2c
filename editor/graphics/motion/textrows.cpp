/*
 * Draws endless rows of repeated text and supplies small timing and word helpers for text motion.
 * A row builds its outline once, then forTiles hands each position and tile number to a callback
 * that fills or strokes it. The number picks the alternating style and the phase of the highlight
 * sweep.
 */
#include "editor/graphics/motion/textrows.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace editor {

namespace {

QColor squaredAlpha(const QColor &colour)
{
    // Gives the same colour as the outline in sweepTextRow when its r is 0.
    return fadeColour(colour, colour.alphaF());
}

// Calls tile(k, centre x) for every tile of the row that reaches into [0, width).
template <typename Tile>
void forTiles(const QString &text, const QFont &font, double width, double offset, Tile tile)
{
    const double p = textWidth(QStringLiteral("  "), font) + textWidth(text, font);
    // Written as a negation so that a NaN width is rejected too.
    if (!(p > 1) || !std::isfinite(offset))
        return;
    // Starts one to two periods left of zero: p = 100 and offset = 30 give -170, numbered -2.
    // Numbers count from the offset, so a tile keeps its style while scrolling; wrapping the
    // offset by a single p would swap odd and even.
    for (double x = offset - std::ceil((p + offset) / p) * p; x < width + p; x += p)
        tile(qint64(std::llround((x - offset) / p)), x + p / 2);
}

bool odd(qint64 k)
{
    // Negative odd numbers leave -1, so comparing with 1 would miss tiles left of the offset.
    return k % 2 != 0;
}

// The tile's outline made once per row and moved to each tile.
struct Tile
{
    QPainterPath path;
    bool empty = true;
};

Tile tileOf(const QString &text, const QFont &font)
{
    return {textPath(text, font, QPointF(0, 0)), text.isEmpty()};
}

void fillTile(QPainter &painter, const Tile &tile, QPointF at, const QColor &colour)
{
    if (tile.empty)
        return;
    painter.save();
    painter.translate(at);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    drawPathOnePass(painter, tile.path);
    painter.restore();
}

void outlineTile(QPainter &painter, const Tile &tile, QPointF at, const QColor &colour, double penWidth)
{
    if (tile.empty)
        return;
    painter.save();
    painter.translate(at);
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawPathOnePass(painter, tile.path);
    painter.restore();
}

} // namespace

void textRow(QPainter &painter, const QString &text, const QFont &font, double y, double width, double offset,
             const QColor &colour, double penWidth, int style)
{
    const Tile tile = tileOf(text, font);
    forTiles(text, font, width, offset, [&](qint64 k, double x) {
        const bool outline = style == 1 || (style == 2 && odd(k));
        if (outline)
            outlineTile(painter, tile, QPointF(x, y), squaredAlpha(colour), penWidth);
        else
            fillTile(painter, tile, QPointF(x, y), colour);
    });
}

void sweepTextRow(QPainter &painter, const QString &text, const QFont &font, double y, double width, double offset,
                  const QColor &colour, const QColor &highlight, double penWidth, int style, const Ctx &c, int row)
{
    const Tile tile = tileOf(text, font);
    forTiles(text, font, width, offset, [&](qint64 k, double x) {
        // Tiles with equal k + row light up together, which slants the sweep across rows. The
        // power narrows the pulse: a sine of 0.9 gives 0.43, 0.5 only 0.004. Negative sines are
        // cut first, as an even power would turn them into a second pulse.
        const double r = clamp01(std::pow(std::max(std::sin(1.6 * c.t - 0.35 * double(k + row)), 0.0), 8));
        const QPointF at(x, y);
        const bool outline = style == 1 || (style == 2 && odd(k));
        if (outline) {
            if (r < 0.99)
                outlineTile(painter, tile, at, fadeColour(colour, colour.alphaF() * (1 - r)), penWidth);
            if (r > 0)
                fillTile(painter, tile, at, fadeColour(highlight, r));
        } else {
            fillTile(painter, tile, at, r > 0 ? blendColours(colour, highlight, r) : colour);
        }
    });
}

void riseSubtitle(const Ctx &c, double y, double start)
{
    const QString line = c.line(1, QString());
    if (line.isEmpty())
        return;
    // Eases out over half a second: 0.25 after start, a is 0.875 and the line sits 2.5 scaled
    // units below y.
    const double a = 1 - std::pow(1 - clamp01(2 * (c.t - start)), 3);
    if (a > 0) {
        fillText(*c.painter, line, c.typeFont(0.04 * c.height, false), QPointF(c.cx(), y + 20 * c.scale * (1 - a)),
                 fadeColour(Qt::white, a));
    }
}

double speedEchoX(const Ctx &c, int i, int count, double d, double x)
{
    // The entry ends at x = 0.3125 and the exit begins at 0.82; between them the word rests at the
    // centre. The last one never leaves.
    const double b = std::pow(1 - clamp01(3.2 * x), 3);
    const double leave = i == count - 1 ? 0 : std::pow(clamp01((x - 0.82) / 0.18), 3);
    return c.cx() + d * 0.9 * c.width * (leave - b);
}

QStringList wordsOfLines(const QStringList &lines)
{
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    QStringList out;
    // Skipping empty parts means blank lines and outer spaces add no words.
    for (const QString &line : lines)
        out.append(line.split(kSpace, Qt::SkipEmptyParts));
    return out;
}

} // namespace editor
